// kelt-cli logo: upload a user logo from a bitmap, or delete it.

#include <CLI/CLI.hpp>

#include <fstream>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "control/logo.h"
#include "procedures/logo_procedures.h"
#include "procedures/procedure_cancel.h"
#include "procedures/printer_steps.h"
#include "platform/utf8_path.h"

namespace kelt {

namespace {

// quality is limited to 0..5 by the option's check and is cast straight to TLogoQlty.
struct TLogoArgs {
    std::string file;
    int quality = 0;
};

// The bitmap is read here first, so a file that is no bitmap never reaches
// the printer.
void CheckBitmap(const std::string& file)
{
    // Opening the file is tried first, so a bad path or bad permissions get their own message,
    // apart from bad bitmap content.
    if (!std::ifstream(Utf8Path(file), std::ios::binary))
        throw ECliError(kExitUsage, "no se puede leer el archivo del logo «" + file + "»: revise la ruta y los permisos");
    try {
        // The logo is loaded only to see whether it throws and is then discarded.
        TLogo logo;
        logo.LoadFromFile(file);
    } catch (const std::exception& e) {
        throw ECliError(kExitUsage, "«" + file + "» no es un bitmap que se pueda usar como logo: " + e.what());
    }
}

void Upload(TCliSession& session, const TLogoArgs& args)
{
    CheckBitmap(args.file);
    TPrinterSteps& steps = session.Steps();
    steps.SyncFP();
    // The cancel token is a local whose address the session holds, so it lives until SendLogo
    // returns.
    TProcedureCancel cancel;
    session.UseCancel(&cancel);
    // Holds the last block reported, which becomes the count in the final message.
    int blocks = 0;
    const TLogoOutcome outcome = SendLogo(steps, args.file, static_cast<TLogoQlty>(args.quality), &cancel,
                                          [&](int block, int total) {
                                              blocks = block;
                                              session.Output().Progress(
                                                  "Subiendo logo: bloque " + std::to_string(block) + " de " +
                                                  std::to_string(total) + " (" +
                                                  std::to_string(total > 0 ? block * 100 / total : 0) + " %)");
                                          });
    // The progress line is closed before any other output, on the cancelled path as well.
    session.Output().EndProgress();
    // A cancelled upload reports through the session and writes no result record.
    if (outcome == TLogoOutcome::Cancelled) {
        session.CancelledInPrinter();
        return;
    }
    session.Output().Text("Logo cargado: " + args.file + " (" + std::to_string(blocks) + " bloques)");
    // The record gives quality as the number typed, not as a resolution.
    session.Result({{"command", "logo upload"}, {"file", args.file}, {"quality", args.quality},
                             {"blocks", blocks}});
}

void Delete(TCliSession& session)
{
    // Like Upload, this calls SyncFP before the logo command goes out.
    session.Steps().SyncFP();
    DeleteLogo(session.Steps());
    session.Output().Text("Logo del usuario eliminado");
    session.Result({{"command", "logo delete"}});
}

} // namespace

void AddLogoCommand(CLI::App& app, TCliContext& context)
{
    // The shared arguments keep the parsed file and quality alive for the callback.
    auto args = std::make_shared<TLogoArgs>();
    CLI::App* logo = app.add_subcommand("logo", "Carga o elimina el logo del usuario");
    logo->require_subcommand(1);

    CLI::App* upload = logo->add_subcommand("upload", "Carga un bitmap (.bmp) como logo del usuario");
    upload->add_option("FILE", args->file, "El bitmap")->required();
    upload->add_option("--quality", args->quality,
                       "Resolución: 0 180x180, 1 180x90, 2 90x180, 3 90x90, 4 72x160, 5 72x80 dpi (por omisión 0)")
        ->check(CLI::Range(0, 5));
    upload->callback([&context, args] { WithPrinter(context, [&](TCliSession& s) { Upload(s, *args); }); });

    CLI::App* remove = logo->add_subcommand("delete", "Elimina el logo del usuario");
    // delete takes no options, so Delete is passed directly as the session function.
    remove->callback([&context] { WithPrinter(context, Delete); });
}

} // namespace kelt
