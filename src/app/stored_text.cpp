#include "app/stored_text.h"

namespace kelt {

QString ToStoredText(const QString& text)
{
    qsizetype spaces = 0;
    while (spaces < text.size() && text[spaces] == u' ')
        ++spaces;
    return QStringLiteral("^s").repeated(spaces) + text.mid(spaces);
}

QString FromStoredText(const QString& text)
{
    QString result;
    qsizetype i = 0;
    // Pairs are read only while they start with '^', so a markup code at the
    // start of the line (which also begins with '^') passes through unchanged.
    while (i < text.size() && text[i] == u'^') {
        if (i + 1 >= text.size()) {
            result += u'^';
            ++i;
            break;
        }
        if (text[i + 1] == u's') {
            result += u' ';
        } else {
            result += text[i];
            result += text[i + 1];
        }
        i += 2;
    }
    result += text.mid(i);
    return result;
}

} // namespace kelt
