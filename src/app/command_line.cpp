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
    "Uso: kelt [--version] [--help] [--state-folder] [opciones de Qt]\n"
    "\n"
    "Banco de trabajo para impresoras fiscales Mirra: documentos de prueba, cierres,\n"
    "auditorías, encabezados y colas, logos, fiscalización y diagnóstico.\n"
    "\n"
    "  --version       muestra el nombre y la versión del programa y termina\n"
    "  --help          muestra esta ayuda y termina\n"
    "  --state-folder  trabaja en la carpeta de estado del usuario ($XDG_STATE_HOME/kelt,\n"
    "                  o ~/.local/state/kelt si no está definida), donde entonces queda\n"
    "                  el registro de tráfico KELT_FP.log\n"
    "\n"
    "Ver también kelt(1), kelt-cli(1) y kelt-sim(1).\n";

bool EnterStateFolder()
{
    const std::filesystem::path folder = StateFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || ::chdir(folder.c_str()) != 0) {
        std::cerr << "kelt: no se puede trabajar en " << folder.string() << ": "
                  << (error ? error.message() : std::strerror(errno)) << "; se queda en la carpeta actual\n";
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
