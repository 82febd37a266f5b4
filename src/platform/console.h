#pragma once
// The console a command-line program runs in: its arguments and its text are
// UTF-8 on every platform.

#include <string>
#include <vector>

namespace kelt {

// The program's arguments in UTF-8 (Windows hands main them in the ANSI code
// page), the program's name first.
std::vector<std::string> Utf8Arguments(int argc, char** argv);
// Text written to the console is taken as UTF-8, until the program ends (or
// RestoreConsole) gives the console back its own code pages.
void UseUtf8Console();
void RestoreConsole();
bool StandardErrorIsTerminal();

} // namespace kelt
