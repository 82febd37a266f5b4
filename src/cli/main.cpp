// kelt-cli: the workbench's printer work without a screen, for scripts, ssh
// sessions and repair benches.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "cli/cli_session.h"
#include "cli/parse_error_text.h"
#include "cli/unknown_word.h"
#include "platform/console.h"
#include "platform/message_catalog.h"
#include "platform/message_queue.h"

namespace {

void Spanish(CLI::App& app)
{
    auto formatter = app.get_formatter();
    formatter->label("Usage", "Uso");
    formatter->label("OPTIONS", "OPCIONES");
    formatter->label("SUBCOMMAND", "SUBCOMANDO");
    formatter->label("SUBCOMMANDS", "SUBCOMANDOS");
    formatter->label("Options", "Opciones");
    formatter->label("Subcommands", "Subcomandos");
    formatter->label("Positionals", "Argumentos");
    formatter->label("POSITIONALS", "ARGUMENTOS");
    formatter->label("REQUIRED", "OBLIGATORIO");
    formatter->label("TEXT", "TEXTO");
    formatter->label("INT", "ENTERO");
    formatter->column_width(34);
}

// Subcommands are listed under their group's name, "Subcommands" by default.
void SpanishGroups(CLI::App& app)
{
    for (CLI::App* sub : app.get_subcommands({})) {
        sub->group("Subcomandos");
        if (CLI::Option* help = sub->get_help_ptr())
            help->group("Opciones");
        sub->set_help_all_flag();  // the whole tree's help is the program's own
        SpanishGroups(*sub);
    }
}

} // namespace

namespace {

#ifdef _WIN32
constexpr const char* kWhereSettingsAre =
    "Puerto, velocidad y protocolo salen del registro (HKEY_CURRENT_USER\\SOFTWARE\\ORVEXFP) salvo que\n"
    "se indiquen aquí (sólo para esta ejecución).";
constexpr const char* kPortHelp = "COM1..COM256 (también \\\\.\\COMn) o USB";
#else
constexpr const char* kWhereSettingsAre =
    "Puerto, velocidad y protocolo salen de la configuración del banco de trabajo salvo que\n"
    "se indiquen aquí (sólo para esta ejecución).";
constexpr const char* kPortHelp = "Com1..Com16, USB, la ruta de un dispositivo (/dev/ttyUSB0) o una dirección de red "
                                  "(rfc2217://equipo:2001, tcp://, rfc2217+tls://, tls://)";
#endif

} // namespace

int main(int argc, char** argv)
{
    using namespace kelt;

    // Before any other thread: they all inherit the blocked signals.
    TInterruptWatch watch([] {
        if (TMessageWindow* window = gWakeWindow.load())
            window->Post(TCliSession::kWakeMessage);
    });
    SelectLanguage("es");
    UseUtf8Console();

    TCliContext context;
    context.watch = &watch;

    CLI::App app("kelt-cli: trabajo con impresoras fiscales Mirra desde la línea de comandos.\n" +
                     std::string(kWhereSettingsAre),
                 "kelt-cli");
    Spanish(app);
    // Options are "--name" everywhere; on Windows CLI11 would also take
    // "/name", and so a path such as /tmp/logo.bmp for an unknown option.
    app.allow_windows_style_options(false);
    app.option_defaults()->group("Opciones");
    app.set_help_flag("-h,--help", "Muestra esta ayuda");
    app.set_help_all_flag("--help-all", "Muestra la ayuda de todos los subcomandos");
    app.set_version_flag("--version", std::string("kelt-cli ") + KELT_VERSION, "Muestra la versión y termina");
    app.failure_message([](const CLI::App* top, const CLI::Error& e) {
        std::optional<std::string> text;
        if (std::string(e.what()) == "A subcommand is required")
            text = MissingSubcommandText(*top);
        return "kelt-cli: " + text.value_or(SpanishParseError(e.what())) + "\nVea kelt-cli --help\n";
    });
    app.fallthrough();
    app.require_subcommand(1);
    app.footer("Códigos de salida: 0 hecho, 1 la impresora rechazó el comando, 2 error del puerto o la línea,\n"
               "64 uso incorrecto, 130 interrumpido (Ctrl+C). Ver también kelt-cli(1).");
    app.add_option("--port", context.link.port, kPortHelp);
    app.add_option("--baud", context.link.baud, "1200, 2400, 4800, 9600, 19200, 38400, 57600 o 115200");
    app.add_option("--protocol", context.link.protocol, "extended o compatible");
    app.add_option("--log", context.link.logFile, "Escribe el registro de tráfico en este archivo");
#ifndef _WIN32
    // Windows has no network ports, so no TLS files either.
    app.add_option("--tls-ca", context.link.tlsCa, "Certificado de la autoridad que firmó el del servidor (puertos tls:// y rfc2217+tls://)");
    app.add_option("--tls-cert", context.link.tlsCert, "Certificado propio que se presenta al servidor");
    app.add_option("--tls-key", context.link.tlsKey, "Clave privada del certificado propio");
#endif
    app.add_flag("--json", context.json, "Resultados como líneas JSON");

    AddStatusCommand(app, context);
    AddSendCommand(app, context);
    AddSampleCommand(app, context);
    AddDiagCommand(app, context);
    AddDecodeCommand(app, context);
    AddLogoCommand(app, context);
    AddAuditCommand(app, context);
    AddLinesCommand(app, context);
    AddDateTimeCommand(app, context);
    AddAutodetectCommand(app, context);
    AddPortsCommand(app, context);
    AddPrintersCommand(app, context);
    SpanishGroups(app);

    // The output mode is known only after parsing; the callbacks run after it.
    TCliOutput output(std::cout, std::cerr, false, StandardErrorIsTerminal());
    context.output = &output;
    app.parse_complete_callback([&] { output.SetJson(context.json); });

    try {
        std::vector<std::string> arguments = Utf8Arguments(argc, argv);
        // CLI11 takes them last first, without the program's name.
        std::reverse(arguments.begin(), arguments.end());
        arguments.pop_back();
        app.parse(arguments);
    } catch (const CLI::ParseError& e) {
        // Help and version end well; every other complaint is a usage error.
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }
    return context.exitCode;
}
