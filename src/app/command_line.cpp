#include "app/command_line.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/version_info.h"

namespace kelt {

namespace {

constexpr const char* kUsage =
    "usage: kelt [--version] [--help] [--state-folder] [Qt options]\n"
    "  --version       print the version and exit\n"
    "  --help          print this help and exit\n"
    "  --state-folder  work in the per-user state folder ($XDG_STATE_HOME/kelt,\n"
    "                  ~/.local/state/kelt when unset), where the traffic log\n"
    "                  KELT_FP.log is then written\n";

bool EnterStateFolder()
{
    const std::filesystem::path folder = StateFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || ::chdir(folder.c_str()) != 0) {
        std::cerr << "kelt: cannot work in " << folder.string() << ": "
                  << (error ? error.message() : std::strerror(errno)) << "; staying in the current folder\n";
        return false;
    }
    return true;
}

} // namespace

std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/kelt";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/kelt";
}

std::optional<int> HandleCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--version") {
            std::cout << VersionInfoValue("ProductName").toStdString() << ' '
                      << VersionInfoValue("FileVersion").toStdString() << '\n';
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--state-folder")
            EnterStateFolder();
    }
    return std::nullopt;
}

} // namespace kelt
