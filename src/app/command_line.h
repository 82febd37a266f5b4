#pragma once
// What the workbench's command line asks before any window exists:
//   kelt --version        prints the program's name and version
//   kelt --help           prints these lines
//   kelt --state-folder   works in the per-user state folder, so the traffic
//                         log KELT_FP.log lands there (the desktop entry uses it)
// Qt's own options (-platform, -style, ...) are left to Qt; anything else is
// a usage error: a message and kExitUsage, before any window.

#include <optional>
#include <string>

namespace kelt {

// As for kelt-cli and kelt-sim.
constexpr int kExitUsage = 64;

// The exit code when the program has nothing more to do; nothing when it
// goes on to open its window.
std::optional<int> HandleCommandLine(int argc, char** argv);

// $XDG_STATE_HOME/kelt, or ~/.local/state/kelt when that is unset or relative.
std::string StateFolder();

} // namespace kelt
