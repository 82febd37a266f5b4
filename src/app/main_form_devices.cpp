// The main window and the printer's device: the printer panel's tool tip names
// it, and a printer whose device goes away while its port is open is shown as
// disconnected, its port closed, and offered for reopening once it is back.

#include "app/main_form.h"

#include <QTimer>

#include "app/action_manager.h"
#include "app/disconnect_bar.h"
#include "app/status_bar.h"
#include "control/dialogs/config_dlg.h"
#include "control/dialogs/device_monitor.h"
#include "control/dialogs/ports_page.h"
#include "control/dialogs/qt_fp_dialogs.h"
#include "control/mirra_host_control.h"
#include "platform/device_names.h"
#include "platform/network_address.h"
#include "platform/serial_devices.h"
#include "platform/user_store.h"
#include "procedures/autodetect_devices.h"
#include "procedures/autodetect_search.h"

namespace kelt {

namespace {

constexpr int kPrinterPanel = 2;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TDeviceMonitor& TMainForm::DeviceMonitor() const
{
    return static_cast<TQtFPDialogs*>(FPOrvex->Dialogs())->DeviceMonitor();
}

void TMainForm::CreateDevicePresence()
{
    DisconnectBar = new TDisconnectBar(this);
    addToolBar(Qt::BottomToolBarArea, DisconnectBar);
    // Reopening is asking for the status: the port opens and the printer shows it answers.
    connect(DisconnectBar, &TDisconnectBar::ReopenClicked, this,
            [this] { ActionManager1->Execute(QStringLiteral("actFPGetSts")); });

    connect(&DeviceMonitor(), &TDeviceMonitor::DevicesChanged, this, [this] { CheckPrinterPresence(); });
    // The port cannot be closed under a running command; it is once the action ends.
    connect(ActionManager1, &TKELTActionManager::ActionFinished, this, [this] {
        ClosePortIfGone();
        ShowPrinterPresence();
    });

    auto opened = FPOrvex->OnOpen;
    FPOrvex->OnOpen = [this, opened](TFPCustomControl& sender) {
        if (opened)
            opened(sender);
        PrinterPortOpened();
    };
    // A port closed on purpose (not for a device that went away) leaves
    // nothing to follow.
    auto closed = FPOrvex->OnClose;
    FPOrvex->OnClose = [this, closed](TFPCustomControl& sender) {
        if (closed)
            closed(sender);
        if (presence_.State() == TPrinterPresence::TState::Quiet)
            presence_.Forget();
    };
    // A failed exchange may be the first sign: a pseudo-terminal whose
    // emulator ended leaves no trace in the device folders. Looked at once the
    // component's handler has returned.
    auto failed = FPOrvex->OnError;
    FPOrvex->OnError = [this, failed](TFPCustomControl& sender) {
        if (failed)
            failed(sender);
        QTimer::singleShot(0, this, [this] { DeviceMonitor().Refresh(); });
    };
    StatusBar1->OnPanelHint = [this](int panel) { return panel == kPrinterPanel ? PortDeviceHint() : QString(); };
}

// A present device by its node and what it is; anything else by its path.
QString TMainForm::DeviceLabel(const std::string& path) const
{
    if (const TSerialDeviceInfo* device = DeviceMonitor().Find(path))
        return Q(device->path) + QStringLiteral(" - ") + TPortsPage::Describe(*device);
    return Q(path);
}

QString TMainForm::PortDeviceHint() const
{
    const int port = FPOrvex->CommPort();
    TUserStore store(FPOrvex->StorePath());
    store.Load();
    const TPortDevice device = DeviceForPort(port, &store);
    QString hint = QStringLiteral("Puerto %1: ").arg(TPortsPage::PortCaption(port));
    if (device.path.empty())
        return hint + QStringLiteral("ningún dispositivo");
    hint += Q(device.path);
    if (device.source == TDeviceSource::Environment)
        hint += QStringLiteral(" [%1]").arg(Q(PortEnvironmentName(port)));
    if (const std::optional<TNetworkAddress> address = ParseNetworkAddress(device.path)) {
        hint += '\n' + (address->telnet ? QStringLiteral("Servidor serie en red (RFC 2217)")
                                        : QStringLiteral("Servidor serie en red (TCP, a la velocidad del servidor)"));
        if (address->tls)
            hint += QStringLiteral(", cifrado con TLS");
        else
            hint += QStringLiteral(", sin cifrar");
        return hint;
    }
    if (IsNetworkName(device.path))
        return hint + QStringLiteral(" - dirección no válida");
    if (DeviceMonitor().Find(device.path))
        hint += '\n' + DeviceLabel(device.path);
    else if (!DevicePresent(DeviceMonitor().Devices(), device.path))
        hint += QStringLiteral(" - ausente");
    return hint;
}

void TMainForm::PrinterPortOpened()
{
    const std::string device = FPOrvex->Port().DevicePath();
    // A network server's port is there as long as its connection is: a lost
    // one ends the exchange as a line error, and no folder tells of it.
    if (IsNetworkName(device)) {
        presence_.Forget();
        presenceLabel_ = Q(device);
        ShowPrinterPresence();
        return;
    }
    presence_.PortOpened(device);
    // A device outside the device folder (an emulator's link) is watched too.
    DeviceMonitor().WatchPath(device);
    presenceLabel_ = DeviceLabel(device);
    ShowPrinterPresence();
}

void TMainForm::CheckPrinterPresence()
{
    if (presence_.Device().empty())
        return;
    if (presence_.Update(DevicePresent(DeviceMonitor().Devices(), presence_.Device())))
        ShowPrinterPresence();
    ClosePortIfGone();
}

void TMainForm::ShowPrinterPresence()
{
    switch (presence_.State()) {
    case TPrinterPresence::TState::Quiet:
        DisconnectBar->Clear();
        return;
    case TPrinterPresence::TState::Gone:
        DisconnectBar->ShowGone(presenceLabel_);
        StatusBar1->SetPanelText(0, QStringLiteral("Impresora desconectada: %1").arg(presenceLabel_));
        break;
    case TPrinterPresence::TState::Back:
        DisconnectBar->ShowBack(presenceLabel_);
        StatusBar1->SetPanelText(0, QStringLiteral("La impresora volvió a conectarse: %1").arg(presenceLabel_));
        break;
    }
    RepaintStatusBar();
}

// The descriptor of a device that went away is of no more use, and while it
// is held the kernel gives a replugged adapter another name.
void TMainForm::ClosePortIfGone()
{
    if (presence_.State() == TPrinterPresence::TState::Quiet)
        return;
    if (ActionManager1->ActionBusy() || FPOrvex->State() != EFP_S_Idle)
        return;
    FPOrvex->Purge();
    FPOrvex->ClosePort();
}

// The pairs of the ports whose device is there, then the devices present that
// no port reaches, on the first free port.
std::vector<TPortSpeed> TMainForm::SearchCandidates() const
{
    DeviceMonitor().Refresh();
    return AutodetectCandidatesOver(DeviceMonitor().Devices(), FPOrvex->ReadDeviceMap(), FPOrvex->BaudRate());
}

// The printer was found on a device no port reached: the port it was tried on
// keeps pointing at it, so the rest of the workbench goes on speaking of
// ports. False (and said) when that cannot be kept.
bool TMainForm::MapFoundDevice(TCommPort port, const std::string& device)
{
    if (device.empty())
        return true;
    const QString portName = QString::fromUtf8(PortLabel(port));
    TUserStore store(FPOrvex->StorePath());
    if (!store.Load() || !SetStoredDeviceForPort(store, port, device) || !store.Save()) {
        ShowError(QStringLiteral("No se pudo guardar en %1 que %2 es %3.").arg(Q(store.Path()), portName, Q(device)));
        return false;
    }
    StatusBar1->SetPanelText(0, QStringLiteral("%1 asignado a %2").arg(portName, DeviceLabel(device)));
    return true;
}

} // namespace kelt
