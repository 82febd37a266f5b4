/*
 * Decides, before any window opens, whether the program should stop. HandleCommandLine walks the
 * arguments once: it answers --version and --help at once, skips --state-folder and Qt's own
 * options, and fails with a usage message on anything else. Only when that pass gets through every
 * argument does a second pass act on --state-folder, creating and entering the folder given by
 * StateFolder. Returning no value means the caller goes on to Qt, which then takes its own options
 * itself.
 */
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
    "Opciones de Qt: -platform, -platformpluginpath, -platformtheme, -plugin, -style,\n"
    "-stylesheet, -qwindowgeometry, -qwindowtitle, -qwindowicon, -display, -geometry,\n"
    "-reverse, -widgetcount, -session, -nograb, -dograb, -sync y -qmljsdebugger=...\n"
    "(también con dos guiones).\n"
    "\n"
    "Ver también kelt(1), kelt-cli(1) y kelt-sim(1).\n";

// What Qt takes off the command line itself: a window system's and a style's
// choices, with the value each needs.
struct TQtOption {
    // The option name without its leading dashes, compared whole.
    const char* name;
    // True when the option takes the next argument as its value, unless the value is written after
    // '='.
    bool takesValue;
};

constexpr TQtOption kQtOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"style", true},      {"stylesheet", true},         {"qwindowgeometry", true}, {"qwindowtitle", true},
    {"qwindowicon", true}, {"display", true},           {"geometry", true},      {"title", true},
    {"icon", true},       {"name", true},               {"visual", true},        {"session", true},
    {"reverse", false},   {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},      {"qmljsdebugger", true},      {"testability", false},
};

// Qt reads "-style x", "--style x" and "-style=x" alike.
const TQtOption* QtOption(const std::string& arg, bool& valueGiven)
{
    // Text not starting with a dash, and a lone dash, is no option; the caller then reports it as
    // an unexpected argument.
    if (arg.size() < 2 || arg[0] != '-')
        return nullptr;
    // One or two leading dashes are dropped: "--style=x" leaves "style=x", while "---x" leaves
    // "-x", which matches nothing.
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    const size_t equals = name.find('=');
    valueGiven = equals != std::string::npos;
    // Everything from '=' on is cut off, so "-style=fusion" looks up "style" with valueGiven true.
    name = name.substr(0, equals);
    for (const TQtOption& option : kQtOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

int UsageError(const std::string& why)
{
    std::cerr << "kelt: " << why << "\nVea kelt --help\n";
    // Usage errors go to standard error and give kExitUsage.
    return kExitUsage;
}

bool EnterStateFolder()
{
    const std::filesystem::path folder = StateFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that cannot be created or entered is not fatal: the message says so and the program
    // stays in the current folder.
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
    // A relative or empty XDG_STATE_HOME is ignored, as the XDG base directory rules require.
    if (state && state[0] == '/')
        return std::string(state) + "/kelt";
    const char* home = std::getenv("HOME");
    // With HOME unset as well, the path starts at the root: "/.local/state/kelt".
    return std::string(home ? home : "") + "/.local/state/kelt";
}

std::optional<int> HandleCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // These are answered as soon as they are seen, so "kelt --version --bogus" prints the
        // version and exits with 0 without looking at --bogus.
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
            continue;
        bool valueGiven = false;
        if (const TQtOption* option = QtOption(arg, valueGiven)) {
            // "-style fusion" skips "fusion" as its value. A trailing "-style" moves i past argc
            // and is a usage error. "-reverse" never takes the next argument.
            if (option->takesValue && !valueGiven && ++i >= argc)
                return UsageError("a " + arg + " le falta su valor");
            continue;
        }
        // Text starting with a dash is reported as an unknown option; anything else, such as a
        // file name, is an unexpected argument.
        return UsageError(arg.size() > 1 && arg[0] == '-'
                              ? "opción desconocida «" + arg + "»; se aceptan --version, --help, --state-folder "
                                                                "y las opciones de Qt (vea kelt --help)"
                              : "argumento inesperado «" + arg + "»: el banco de trabajo no abre archivos "
                                                                 "desde la línea de comandos");
    }
    // In this second pass the folder is entered only after every argument has proved valid, so a
    // usage error, --version or --help never creates it.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--state-folder")
            EnterStateFolder();
    // No value means the program goes on to open its window.
    return std::nullopt;
}

} // namespace kelt
