/*
 * Turns an XML parser's English error message into Spanish by matching it against a table of the
 * parser's message templates, in table order, and taking the first that fits. A template with no
 * placeholder must equal the message exactly. A template with %1 or %2 becomes an anchored regular
 * expression, and what it captures is carried into the Spanish text. The Spanish text is looked up
 * in the "es" catalogue with the English template itself as the key. A message that fits no
 * template comes back unchanged.
 */
#include "app/parser_messages.h"

#include <QRegularExpression>

#include "platform/message_catalog.h"

namespace kelt {

namespace {

// The parser's messages as it writes them; %1 and %2 stand for what it quotes.
constexpr const char* kParserMessages[] = {
    "Premature end of document.",
    "Invalid document.",
    "Extra content at end of document.",
    "Opening and ending tag mismatch.",
    "Unexpected '%1'.",
    "Expected %1, but got '%2'.",
    "Expected character data.",
    "Attribute '%1' redefined.",
    "Invalid entity value.",
    "Invalid XML version string.",
    "Unsupported XML version.",
    "Encoding %1 is unsupported",
    "Namespace prefix '%1' not declared",
    "Illegal namespace declaration.",
    "Unexpected character '%1' in public id literal.",
    "Encountered incorrectly encoded content.",
    "Sequence ']]>' not allowed in content.",
    "The standalone pseudo attribute must appear after the encoding.",
    "%1 is an invalid encoding name.",
    "Invalid attribute in XML declaration.",
    "Standalone accepts only yes or no.",
    "%1 is an invalid processing instruction name.",
    "Invalid processing instruction name.",
    "Entity '%1' not declared.",
    "Invalid XML character.",
    "Invalid XML name.",
    "Invalid character reference.",
    "NDATA in parameter entity declaration.",
    "Reference to external entity '%1' in attribute value.",
    "Reference to unparsed entity '%1'.",
    "Start tag expected.",
    "Unexpected end element '%1'",
    "Unexpected token",
    "Tag mismatch",
    "Error occurred while processing XML declaration",
    "Multiple DTD sections are not allowed",
    "Error occurred while processing comment",
    "Error occurred while processing comments",
    "Error occurred while processing a processing instruction",
    "Error occurred while processing a start element",
    "Error occurred while processing an end element",
    "Error occurred while processing the element content",
};

// The English template is the catalogue key, so an entry in kParserMessages without a catalogue
// entry yields whatever TrFor gives for an unknown key.
QString Spanish(const char* key)
{
    return QString::fromStdString(TrFor("es", key));
}

// A list of what the parser expected ("'a' or 'b'") in Spanish.
QString Alternatives(QString list)
{
    // The comma form is replaced first: "'a', 'b', or 'c'" becomes "'a', 'b' o 'c'", whereas
    // replacing " or '" first would leave "'a', 'b', o 'c'".
    return list.replace(QStringLiteral(", or '"), QStringLiteral(" o '")).replace(QStringLiteral(" or '"), QStringLiteral(" o '"));
}

} // namespace

QString ParserMessageInSpanish(const QString& message)
{
    // The first template that fits wins, so order matters only where two templates could fit the
    // same message.
    for (const char* key : kParserMessages) {
        const QString pattern = QString::fromLatin1(key);
        if (!pattern.contains(QLatin1Char('%'))) {
            if (message == pattern)
                return Spanish(key);
            continue;
        }
        // escape() quotes every character other than letters, digits and '_', so dots, quotes and
        // brackets in the template match literally.
        QString expression = QRegularExpression::escape(pattern);
        // The escaping leaves the placeholders as \%1 and \%2.
        expression.replace(QStringLiteral("\\%1"), QStringLiteral("(.*)")).replace(QStringLiteral("\\%2"), QStringLiteral("(.*)"));
        // anchoredPattern forces the whole message to match, not just a prefix. Each (.*) is
        // greedy: "Expected 'a' or 'b', but got 'c'." gives capture 1 "'a' or 'b'" and capture 2
        // "c".
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(message);
        if (!match.hasMatch())
            continue;
        QString text = Spanish(key);
        // Substituted in one pass, so a quoted "%2" in the first part stays as it is.
        const QString first = pattern.startsWith(QStringLiteral("Expected %1")) ? Alternatives(match.captured(1))
                                                                                : match.captured(1);
        // Capture 2 exists only for the two-placeholder template. With one capture, arg() fills
        // the lowest-numbered placeholder of the Spanish text.
        return match.lastCapturedIndex() >= 2 ? text.arg(first, match.captured(2)) : text.arg(first);
    }
    // No template fit, so the English text is shown as the parser wrote it.
    return message;
}

} // namespace kelt
