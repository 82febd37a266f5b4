/*
 * Builds the Spanish message for a command line that ended without a required subcommand. It walks
 * down the chain of parsed subcommands to the deepest one and returns nothing unless that one
 * requires a subcommand and has some defined. It then looks at the first word the parser left
 * unused: a word starting with "-" is reported as an unknown option, any other word as an unknown
 * subcommand, and no word at all as a missing subcommand. Each message lists, through Listed, what
 * that level accepts.
 */
#include "cli/unknown_word.h"

#include <CLI/CLI.hpp>

#include <vector>

namespace kelt {

namespace {

// "a, b y c"
std::string Listed(const std::vector<std::string>& words)
{
    // Joins with ", " and puts " y " before the last word, so {"a","b","c"} gives "a, b y c"; one
    // word comes back as it is.
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += i + 1 == words.size() ? " y " : ", ";
        text += words[i];
    }
    return text;
}

std::vector<std::string> SubcommandNames(const CLI::App& app)
{
    std::vector<std::string> names;
    // A filter that accepts everything makes CLI11 return every defined subcommand, not only the
    // ones named on this command line.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(sub->get_name());
    return names;
}

std::vector<std::string> OptionNames(const CLI::App& app)
{
    std::vector<std::string> names;
    // Only long names are listed, each with "--" put in front; short names are left out.
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
    return names;
}

} // namespace

std::optional<std::string> MissingSubcommandText(const CLI::App& top)
{
    // The subcommands named so far: the last one is the one missing its own.
    const CLI::App* app = &top;
    // Each pass steps into the first subcommand parsed at the current level and stops at the level
    // where none was parsed.
    for (std::vector<CLI::App*> parsed = app->get_subcommands(); !parsed.empty(); parsed = app->get_subcommands())
        app = parsed.front();
    if (app->get_require_subcommand_min() == 0 || app->get_subcommands([](const CLI::App*) { return true; }).empty())
        return std::nullopt;

    // The parser hands what it did not take up to the program's own level.
    const std::vector<std::string> left = top.remaining();
    // "of" is " de <name>" below the top level; of.substr(3) drops " de" so the option and
    // subcommand messages read "para <name>".
    const std::string of = app == &top ? std::string() : " de " + app->get_name();
    const std::string subcommands = Listed(SubcommandNames(*app));
    if (left.empty())
        return "falta el subcomando" + of + "; los subcomandos" + of + " son " + subcommands;
    const std::string& word = left.front();
    // A lone "-" is longer than nothing but not than one character, so it is reported as an
    // unknown subcommand rather than an option.
    if (word.size() > 1 && word[0] == '-')
        return "opción desconocida «" + word + "»" + (of.empty() ? "" : " para" + of.substr(3)) +
               "; se aceptan las opciones " + Listed(OptionNames(*app)) + " y los subcomandos " + subcommands;
    return "subcomando desconocido «" + word + "»" + (of.empty() ? "" : " para" + of.substr(3)) +
           "; los subcomandos" + of + " son " + subcommands;
}

} // namespace kelt
