/*
 * Gives the control its windows on Qt Widgets: a configuration dialog, a status monitor and a
 * monitor of serial devices, each created on its first request and kept for later calls. The
 * configuration dialog is a child of the parent form, so a QPointer notices when the form destroys
 * it; the status monitor and device monitor are held by unique_ptr. Showing, notifying and
 * retranslating do nothing until the status monitor exists; only OpenStatusMonitor and
 * EnsureStatusMonitor create it. InstallQtDialogs hands the provider's ownership to the control.
 */
#include "qt_fp_dialogs.h"

#include <QWidget>

#include "control/custom_control.h"
#include "control/dialogs/config_dlg.h"
#include "control/dialogs/device_monitor.h"
#include "control/dialogs/sts_mon_dlg.h"

namespace kelt {

TQtFPDialogs::TQtFPDialogs(TFPCustomControl& control, QWidget* parent)
    : control_(control), parent_(parent)
{
}

// The dialog was given the device monitor when it was built; deleting it in the body, before any
// member is destroyed, means devices_ is still alive while the dialog goes.
TQtFPDialogs::~TQtFPDialogs()
{
    // Still ours unless the parent form has already destroyed it.
    delete config_.data();
}

TConfigDlg& TQtFPDialogs::EnsureConfigDialog()
{
    // DeviceMonitor() runs first and creates the device monitor if needed, so the dialog always
    // gets a live one.
    if (!config_)
        config_ = new TConfigDlg(DeviceMonitor(), parent_.data());
    return *config_;
}

QWidget* TQtFPDialogs::FrontWindow() const
{
    if (monitor_ && monitor_->isVisible())
        return monitor_.get();
    return parent_.data();
}

TDeviceMonitor& TQtFPDialogs::DeviceMonitor()
{
    if (!devices_)
        devices_ = std::make_unique<TDeviceMonitor>();
    return *devices_;
}

std::optional<TLinkSettings> TQtFPDialogs::RunConfigDialog(const TLinkSettings& current)
{
    TConfigDlg& dialog = EnsureConfigDialog();
    // Over the window in front, as its child, so it opens above it.
    if (QWidget* owner = FrontWindow(); owner && dialog.parentWidget() != owner)
        dialog.setParent(owner, dialog.windowFlags());
    // The current settings are loaded on every run, so the dialog never shows values left over
    // from an earlier cancelled run.
    dialog.SetSettings(current);
    QPointer<TConfigDlg> alive(&dialog);
    // exec runs a nested event loop, and the parent form, with the dialog as its child, may be
    // destroyed before it returns; alive is checked before the dialog is touched again.
    const int result = dialog.exec();
    // Only an accepted dialog yields settings; a cancel, a close or a destroyed dialog all give
    // nullopt.
    if (!alive || result != QDialog::Accepted)
        return std::nullopt;
    return alive->Settings();
}

void TQtFPDialogs::EnsureStatusMonitor()
{
    if (!monitor_)
        monitor_ = std::make_unique<TStsMonDlg>(control_, parent_.data());
}

std::optional<int> TQtFPDialogs::StatusMonitorIconState() const
{
    if (!monitor_)
        return std::nullopt;
    return monitor_->IconState();
}

void TQtFPDialogs::OpenStatusMonitor()
{
    EnsureStatusMonitor();
    monitor_->ShowMonitor();
}

void TQtFPDialogs::ShowStatusMonitorIfCreated()
{
    if (monitor_)
        monitor_->ShowMonitor();
}

void TQtFPDialogs::NotifyStatusMonitor(TStatusMonitorEvent event)
{
    if (monitor_)
        monitor_->Notify(event);
}

void TQtFPDialogs::Retranslate()
{
    if (config_)
        config_->Retranslate();
    if (monitor_)
        monitor_->Retranslate();
}

TQtFPDialogs& InstallQtDialogs(TFPCustomControl& control, QWidget* parent)
{
    auto dialogs = std::make_unique<TQtFPDialogs>(control, parent);
    // The reference is taken before the move: afterwards dialogs is empty, but the object keeps
    // its address inside the control.
    TQtFPDialogs& installed = *dialogs;
    control.SetDialogs(std::move(dialogs));
    return installed;
}

} // namespace kelt
