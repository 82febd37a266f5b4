// The main window and the bench of printers: its window, and a printer of the
// bench made the main window's current one.

#include "app/main_form.h"

#include "app/action_manager.h"
#include "app/bench/printer_bench_form.h"
#include "app/status_bar.h"
#include "control/dialogs/device_monitor.h"
#include "control/mirra_host_control.h"
#include "platform/device_names.h"
#include "platform/network_address.h"
#include "platform/serial_devices.h"
#include "platform/tls_files.h"
#include "platform/user_store.h"
#include "printers/printer_list.h"
#include "procedures/autodetect_devices.h"
#include "procedures/autodetect_search.h"

namespace kelt {

namespace {

// Converts the library's std::string values for Qt text.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// One device by two names (a by-id link and its node) is one device.
bool SameDevice(const std::string& a, const std::string& b)
{
    // Equal strings match at once, whatever they name.
    if (a == b)
        return true;
    // Network names and empty strings are never resolved, so only exact equality can match them.
    if (a.empty() || b.empty() || IsNetworkName(a) || IsNetworkName(b))
        return false;
    const std::string resolved = ResolveDevicePath(a);
    // The non-empty check keeps two paths that both fail to resolve from counting as the same
    // device.
    return !resolved.empty() && resolved == ResolveDevicePath(b);
}

} // namespace

// Made once and parented to the main window, so later calls return the same form and Qt deletes it
// with the window.
TPrinterBenchForm* TMainForm::BenchForm()
{
    if (!bench_)
        bench_ = new TPrinterBenchForm(*this, this);
    return bench_;
}

void TMainForm::actViewBenchExecute()
{
    // Showing, raising and activating brings an already open bench window to the front instead of
    // leaving it behind the main one.
    TPrinterBenchForm* bench = BenchForm();
    bench->show();
    bench->raise();
    bench->activateWindow();
}

bool TMainForm::MakePrinterCurrent(const TPrinterEntry& printer, QString* why)
{
    // Changing the port under a running action or a busy component is refused; why is written only
    // on the false paths.
    if (ActionManager1->ActionBusy() || FPOrvex->State() == EFP_S_Busy) {
        *why = QStringLiteral("La ventana principal está trabajando con su impresora: espere a que termine.");
        return false;
    }
    TUserStore store(FPOrvex->StorePath());
    if (!store.Load()) {
        *why = QStringLiteral("No se puede leer %1: revise sus permisos.").arg(Q(store.Path()));
        return false;
    }
    // A port already reaching the printer keeps doing so; otherwise the first
    // free one is pointed at it, as the printer search does.
    int port = -1;
    // The loop stops at the first port whose stored device is the printer's, so port stays -1 when
    // none reaches it.
    for (int p = Com1; p <= Com16 && port < 0; ++p)
        if (SameDevice(DevicePathForPort(p, &store), printer.port))
            port = p;
    if (port < 0) {
        // Refreshed first so the free port is chosen against the devices present now.
        DeviceMonitor().Refresh();
        port = FirstFreePort(DeviceMonitor().Devices(), StoredDeviceMap(store));
        if (port < 0) {
            *why = QStringLiteral("No hay un número de puerto libre (Com1 a Com16) para «%1»: libere uno en "
                                  "Herramientas > Configurar IF, página Puertos.")
                       .arg(Q(printer.name));
            return false;
        }
        // Only a newly chosen port gets the printer's device stored; a port already reaching it
        // keeps its mapping.
        if (!SetStoredDeviceForPort(store, port, printer.port)) {
            *why = QStringLiteral("El puerto «%1» no se puede guardar.").arg(Q(printer.port));
            return false;
        }
    }
    // Both paths set the TLS files and save the store once, before the component is touched, so a
    // failed save leaves the current port as it was.
    if (!SetStoredTlsFilesForPort(store, port, printer.tls) || !store.Save()) {
        *why = QStringLiteral("No se pudo guardar en %1 el puerto de «%2»: revise los permisos y el espacio libre.")
                   .arg(Q(store.Path()), Q(printer.name));
        return false;
    }
    // An open port is purged and closed so the component does not stay on the old device while its
    // port, speed and protocol change.
    if (FPOrvex->State() != EFP_S_Close) {
        FPOrvex->Purge();
        FPOrvex->ClosePort();
    }
    FPOrvex->SetCommPort(static_cast<TCommPort>(port));
    FPOrvex->SetBaudRate(printer.baud);
    FPOrvex->SetProtocolType(printer.protocol);
    // The watched device belonged to the previous port, so it is dropped and the disconnect bar
    // redrawn.
    presence_.Forget();
    ShowPrinterPresence();
    StatusBar1->SetPanelText(0, QStringLiteral("Impresora actual: %1 (%2: %3, %4 bit/s)")
                                    .arg(Q(printer.name), Q(PortLabel(port)), Q(printer.port))
                                    .arg(BitsPerSecond(printer.baud)));
    RepaintStatusBar();
    return true;
}

void TMainForm::ReleasePortOf(const std::vector<TPrinterEntry>& printers)
{
    // A busy port or a running action keeps the port open; the bench must wait.
    if (FPOrvex->State() != EFP_S_Idle || ActionManager1->ActionBusy())
        return;
    const std::string mine = FPOrvex->Port().DevicePath();
    // At most one close happens: the first printer on this device closes the port and ends the
    // search.
    for (const TPrinterEntry& printer : printers) {
        if (!SameDevice(mine, printer.port))
            continue;
        FPOrvex->Purge();
        FPOrvex->ClosePort();
        StatusBar1->SetPanelText(0, QStringLiteral("Puerto cerrado: lo usa el banco de impresoras (%1)")
                                        .arg(Q(printer.name)));
        return;
    }
}

} // namespace kelt
