#pragma once
// The command-line parser's own complaints ("A subcommand is required" and
// the like) in the Spanish the rest of kelt-cli speaks.

#include <string>

namespace kelt {

// The parser's message in Spanish; a message it does not know stays as it is.
std::string SpanishParseError(const std::string& message);

} // namespace kelt
