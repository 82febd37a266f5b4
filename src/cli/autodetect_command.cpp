// kelt-cli autodetect: finds the printer by trying every port whose device is
// there at every speed, then the serial devices present that no port reaches.

#include <CLI/CLI.hpp>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "cli/link_settings.h"
#include "control/mirra_host_control.h"
#include "platform/device_names.h"
#include "platform/serial_devices.h"
#include "platform/user_store.h"
#include "procedures/autodetect_devices.h"
#include "procedures/autodetect_search.h"

namespace kelt {

namespace {

// The pairs of the ports whose device is there, then the devices present
// that no port reaches, on the first free port: the workbench's search.
std::vector<TPortSpeed> SearchCandidates(TCliSession& session)
{
    return AutodetectCandidatesOver(ListSerialDevices(), session.FP().ReadDeviceMap(), session.FP().BaudRate());
}

// Keeps the found pair (and the device a free port was pointed at) in the
// workbench's own settings, the way the workbench keeps them.
void SavePair(const TPortSpeed& pair)
{
    if (!pair.device.empty()) {
        TUserStore store(TUserStore::DefaultPath());
        if (!store.Load() || !SetStoredDeviceForPort(store, static_cast<int>(pair.port), pair.device) ||
            !store.Save())
            throw ECliError(kExitLink, "No se pudo guardar en " + store.Path() + " que " +
                                           PortName(pair.port) + " es " + pair.device);
    }
    TFPMirraHostControl stored(TUserStore::DefaultPath());
    stored.SetCommPort(pair.port);
    stored.SetBaudRate(pair.baud);
}

void Detect(TCliSession& session, bool save)
{
    session.WatchInterruptsInTheWork();
    TCliOutput& out = session.Output();
    const TAutodetectResult result = RunAutodetect(
        session.Steps(), SearchCandidates(session), [&] { return session.Interrupted(); },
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
    const TPortSpeed& pair = result.pair;
    if (save)
        SavePair(pair);
    const std::string where = pair.device.empty() ? PortName(pair.port) : pair.device;
    std::string saved;
    if (save)
        saved = pair.device.empty() ? " (guardado como configuración del banco de trabajo)"
                                    : " (guardado: " + PortName(pair.port) + " queda asignado a ese dispositivo)";
    else if (!pair.device.empty())
        saved = " (ningún puerto lo nombra: --save asigna " + PortName(pair.port) + " a ese dispositivo)";
    out.Text("Impresora encontrada en " + where + " a " + std::to_string(BaudRateValue(pair.baud)) + " bit/s" +
             saved);
    session.Result({{"command", "autodetect"},
                {"port", PortName(pair.port)},
                {"device", pair.device},
                {"baud", BaudRateValue(pair.baud)},
                {"attempts", result.attempts},
                {"saved", save}});
}

} // namespace

void AddAutodetectCommand(CLI::App& app, TCliContext& context)
{
    auto save = std::make_shared<bool>(false);
    CLI::App* autodetect = app.add_subcommand("autodetect", "Busca la impresora en los puertos y dispositivos serie presentes, a cada velocidad");
    autodetect->add_flag("--save", *save, "Guarda el puerto y la velocidad hallados (y el dispositivo asignado al puerto) como configuración del banco de trabajo");
    autodetect->callback([&context, save] { WithPrinter(context, [&](TCliSession& s) { Detect(s, *save); }); });
}

} // namespace kelt
