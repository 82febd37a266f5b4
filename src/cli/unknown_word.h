#pragma once
// When the words of a command line name no subcommand, the parser only says
// one is missing. This says which word it did not know, and what it takes
// there instead.

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace kelt {

// After a parse that ended without its subcommand: "subcomando desconocido
// «bogus»; los subcomandos son status, send... y autodetect" and the like;
// nothing when the parse ended otherwise.
std::optional<std::string> MissingSubcommandText(const CLI::App& top);

} // namespace kelt
