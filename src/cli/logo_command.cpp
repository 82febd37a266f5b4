// kelt-cli logo: upload a user logo from a bitmap, or delete it.

#include <CLI/CLI.hpp>

#include <fstream>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "cli/command_progress.h"
#include "control/logo.h"
#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"

namespace kelt {

namespace {

// Characters of logo data per data command (768 bytes of raster).
constexpr size_t kLogoPiece = 1536;

struct TLogoArgs {
    std::string file;
    int quality = 0;
};

// The commands the upload will send: init, the data pieces, end. The bitmap is
// read here first, so a file that is no bitmap never reaches the printer.
size_t UploadCommands(const std::string& file)
{
    if (!std::ifstream(file, std::ios::binary))
        throw ECliError(kExitUsage, "no se puede leer el archivo del logo «" + file + "»: revise la ruta y los permisos");
    try {
        TLogo logo;
        logo.LoadFromFile(file);
        const size_t data = logo.GetLogoData().size();
        return 2 + std::max<size_t>(1, (data + kLogoPiece - 1) / kLogoPiece);
    } catch (const std::exception& e) {
        throw ECliError(kExitUsage, "«" + file + "» no es un bitmap que se pueda usar como logo: " + e.what());
    }
}

void Upload(TCliSession& session, const TLogoArgs& args)
{
    const size_t total = UploadCommands(args.file);
    TFPMirraHostControl& fp = session.FP();
    TPrinterSteps& steps = session.Steps();
    steps.SyncFP();

    session.OnInterrupt([fp = &fp, steps = &steps] { steps->RunQuiet([fp] { return fp->CmdCancelLogoLoad(); }); });
    size_t sent = 0;
    {
        TCommandProgress progress(session, [total](size_t n) {
            return "Subiendo logo: " + std::to_string(n) + "/" + std::to_string(total) + " comandos (" +
                   std::to_string(n * 100 / total) + " %)";
        });
        steps.Run([&] { return fp.LoadLogo(args.file, static_cast<TLogoQlty>(args.quality)); });
        sent = progress.Sent();
    }

    session.Output().Text("Logo cargado: " + args.file + " (" + std::to_string(sent) + " comandos)");
    session.Output().Record({{"command", "logo upload"}, {"file", args.file}, {"quality", args.quality},
                             {"commands", sent}});
}

void Delete(TCliSession& session)
{
    TFPMirraHostControl& fp = session.FP();
    session.Steps().SyncFP();
    session.Steps().Run([&] { return fp.CmdDelLogo(); });
    session.Output().Text("Logo del usuario eliminado");
    session.Output().Record({{"command", "logo delete"}});
}

} // namespace

void AddLogoCommand(CLI::App& app, TCliContext& context)
{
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
    remove->callback([&context] { WithPrinter(context, Delete); });
}

} // namespace kelt
