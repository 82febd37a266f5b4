// kelt-cli autodetect: finds the printer by trying every port and speed.

#include <CLI/CLI.hpp>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "cli/link_settings.h"
#include "control/mirra_host_control.h"
#include "platform/user_store.h"
#include "procedures/autodetect_search.h"

namespace kelt {

namespace {

void Detect(TCliSession& session, bool save)
{
    session.WatchInterruptsInTheWork();
    TCliOutput& out = session.Output();
    const TAutodetectResult result = RunAutodetect(
        session.Steps(), AutodetectCandidates(), [&] { return session.Interrupted(); },
        [&](TAutodetectAction action, const TPortSpeed& pair) {
            out.Progress(AutodetectActionText(action) + ": " + PortLabel(pair.port) + " a " +
                         BaudLabel(pair.baud));
        });
    out.EndProgress();
    if (result.cancelled)
        return;  // the session reports the interruption
    if (!result.found) {
        const std::string text = AutodetectActionText(TAutodetectAction::NoneDetected) + " (" +
                                 std::to_string(result.attempts) + " puertos y velocidades probados); revise que la "
                                 "impresora esté encendida y conectada";
        throw ECliError(kExitLink, text);
    }
    if (save) {
        // A control on the workbench's own settings keeps them the way the workbench does.
        TFPMirraHostControl stored(TUserStore::DefaultPath());
        stored.SetCommPort(result.pair.port);
        stored.SetBaudRate(result.pair.baud);
    }
    out.Text("Impresora encontrada en " + PortName(result.pair.port) + " a " +
             std::to_string(BaudRateValue(result.pair.baud)) + " bit/s" +
             (save ? " (guardado como configuración del banco de trabajo)" : ""));
    out.Record({{"command", "autodetect"},
                {"port", PortName(result.pair.port)},
                {"baud", BaudRateValue(result.pair.baud)},
                {"attempts", result.attempts},
                {"saved", save}});
}

} // namespace

void AddAutodetectCommand(CLI::App& app, TCliContext& context)
{
    auto save = std::make_shared<bool>(false);
    CLI::App* autodetect = app.add_subcommand("autodetect", "Busca la impresora en todos los puertos y velocidades");
    autodetect->add_flag("--save", *save, "Guarda el puerto y la velocidad hallados como configuración del banco de trabajo");
    autodetect->callback([&context, save] { WithPrinter(context, [&](TCliSession& s) { Detect(s, *save); }); });
}

} // namespace kelt
