// kelt-cli diag full: the workbench's full test, its XML written to a folder.

#include <CLI/CLI.hpp>

#include <filesystem>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "control/mirra_host_control.h"
#include "procedures/diagnostic_data.h"
#include "procedures/diagnostic_procedures.h"
#include "procedures/host_text.h"
#include "procedures/printer_steps.h"
#include "platform/utf8_path.h"

namespace kelt {

namespace {

struct TDiagArgs {
    std::string out = ".";
    bool noPrint = false;
};

void FullTest(TCliSession& session, const TDiagArgs& args)
{
    std::error_code ec;
    // The error from create_directories is ignored because the is_directory check alone decides,
    // so a folder that already exists passes.
    std::filesystem::create_directories(Utf8Path(args.out), ec);
    if (!std::filesystem::is_directory(Utf8Path(args.out), ec))
        throw ECliError(kExitUsage, "no se puede usar la carpeta «" + args.out + "»: revise la ruta y los permisos");
    TKELTDiagnosticData data(session.FP());
    TFullTestContext context;
    // A trailing slash is added when missing, so "reports" becomes "reports/".
    context.diagDir = args.out.back() == '/' ? args.out : args.out + "/";
    context.printFiscalCharsDoc = !args.noPrint;
    // On Ctrl+C, the cleanup calls SyncFP on the session's steps, which the lambda reaches through
    // a pointer.
    session.OnInterrupt([steps = &session.Steps()] { steps->SyncFP(); });
    // Whole, so that the file is found whatever folder the script was in.
    const std::string path = PathUtf8(std::filesystem::absolute(Utf8Path(RunFullDiagnosticTest(session.Steps(), data, context))).make_preferred());
    session.Output().Text("Diagnóstico completo: " + path);
    // The full test run fills the serial number into the context, and it is converted here from
    // host text to UTF-8.
    session.Result({{"command", "diag full"}, {"file", path},
                             {"serial", HostTextToUtf8(context.fpSerialNumber)}});
}

} // namespace

void AddDiagCommand(CLI::App& app, TCliContext& context)
{
    auto args = std::make_shared<TDiagArgs>();
    CLI::App* diag = app.add_subcommand("diag", "Diagnóstico de la impresora");
    diag->require_subcommand(1);
    CLI::App* full = diag->add_subcommand("full", "Testeo completo: guarda un XML con todo lo que la impresora informa");
    full->add_option("--out", args->out, "Carpeta donde guardar el XML (por omisión, la actual)");
    full->add_flag("--no-print", args->noPrint, "No imprimir el documento de características fiscales");
    full->callback([&context, args] { WithPrinter(context, [&](TCliSession& s) { FullTest(s, *args); }); });
}

} // namespace kelt
