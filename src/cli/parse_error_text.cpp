/*
 * Translates CLI11's English messages through a table of regular expressions; the first phrase
 * matching the whole message wins. Its $n markers are filled from the captured groups. A message
 * that fails as a whole is tried again from just after its first ": ", keeping the prefix. If that
 * fails too, the message is returned unchanged.
 */
#include "cli/parse_error_text.h"

#include <regex>

namespace kelt {

namespace {

// One row pairs an English pattern with its Spanish template.
struct TPhrase {
    const char* english;  // the whole message, as the parser words it
    const char* spanish;  // $1, $2... the parts taken from it
};

// Most specific first: "... is required" also ends the option-group phrases.
constexpr TPhrase kPhrases[] = {
    {R"(A subcommand is required)", "falta el subcomando"},
    {R"(Requires at least (\d+) subcommands is required)", "hacen falta al menos $1 subcomandos"},
    {R"(Requires at least (\d+) subcommands)", "hacen falta al menos $1 subcomandos"},
    {R"(Exactly 1 option from \[(.*)\] is required and (\d+) were given)",
     "hace falta exactamente una opción de [$1] y se dieron $2"},
    {R"(Exactly 1 option from \[(.*)\] is required)", "hace falta exactamente una opción de [$1]"},
    {R"(At least 1 option from \[(.*)\] is required)", "hace falta al menos una opción de [$1]"},
    {R"((.+) is required)", "falta $1"},
    {R"(The following arguments? (?:was|were) not expected: (.*))", "no se esperaba: $1"},
    {R"(The value (.*) is not an allowed value for (.*))", "$1 no es un valor admitido para $2"},
    {R"(Could not convert: (.*) = (.*))", "$1 no admite el valor $2"},
    {R"((.*): too many inputs for a flag)", "$1 no lleva valor"},
    {R"((.*): Should be true/false or a number)", "$1: tiene que ser true, false o un número"},
    {R"(Expected exactly (\d+) arguments to (.*), got (\d+))", "$2 lleva exactamente $1 argumentos y recibió $3"},
    {R"(Expected at least (\d+) arguments to (.*), got (\d+))", "$2 lleva al menos $1 argumentos y recibió $3"},
    {R"((.*): At least (\d+) required but received (\d+))", "$1 lleva al menos $2 valores y recibió $3"},
    {R"((.*): At Most (\d+) required but received (\d+))", "$1 lleva a lo sumo $2 valores y recibió $3"},
    {R"((.*): (\d+) required (.*) missing)", "a $1 le falta su valor"},
    {R"((.*) requires (.*))", "$1 necesita $2"},
    {R"((.*) excludes (.*))", "$1 no se puede usar con $2"},
    {R"(Value (.*) not in range (.*) to (.*))", "el valor $1 no está entre $2 y $3"},
    {R"(Value (.*) could not be converted)", "el valor $1 no es un número"},
    {R"(Failed parsing (.*) as a (.*))", "$1 no es del tipo esperado ($2)"},
    {R"(File does not exist: (.*))", "no existe el archivo $1"},
    {R"(Directory does not exist: (.*))", "no existe la carpeta $1"},
};

bool Translate(const std::string& message, std::string& spanish)
{
    // Each pattern is compiled on every call, and the search stops at the first match in table
    // order.
    for (const TPhrase& phrase : kPhrases) {
        const std::regex pattern(phrase.english);
        std::smatch match;
        // regex_match needs the whole message to fit, so "--port is required" matches "(.+) is
        // required" and becomes "falta --port".
        if (std::regex_match(message, match, pattern)) {
            // format fills $1, $2… from the groups: "Value 9 not in range 0 to 5" becomes "el
            // valor 9 no está entre 0 y 5".
            spanish = match.format(phrase.spanish);
            return true;
        }
    }
    return false;
}

} // namespace

std::string SpanishParseError(const std::string& message)
{
    std::string spanish;
    if (Translate(message, spanish))
        return spanish;
    // A check's complaint comes after the name of the option it checked.
    const std::string::size_type colon = message.find(": ");
    // For example, "--quality: Value 9 not in range 0 to 5" matches nothing as a whole, so its
    // tail is translated and "--quality: " is put back in front.
    if (colon != std::string::npos && Translate(message.substr(colon + 2), spanish))
        return message.substr(0, colon) + ": " + spanish;
    // Unknown messages are left in English rather than dropped.
    return message;
}

} // namespace kelt
