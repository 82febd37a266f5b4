/*
 * Console hooks for POSIX: arguments are kept as given, the console needs no setup or restore, and
 * standard error counts as a terminal only when isatty says so.
 */
#include "platform/console.h"

#include <unistd.h>

namespace kelt {

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}
void RestoreConsole() {}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace kelt
