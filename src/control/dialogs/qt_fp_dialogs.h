#pragma once
// The host control's two windows on Qt Widgets, plugged into the control.
//
//   auto control = std::make_unique<TFPMirraHostControl>();
//   InstallQtDialogs(*control, mainWindow);   // mainWindow: the form that owns the control
//   control->OpenStatusMonDialog();
//
// Both windows are created on first use and live as long as the control.

#include <QPointer>

#include <memory>

#include "control/fp_dialogs.h"

class QWidget;

namespace kelt {

class TConfigDlg;
class TDeviceMonitor;
class TFPCustomControl;
class TStsMonDlg;

class TQtFPDialogs : public IFPDialogs {
public:
    // parent: the host control's parent form; the configuration dialog is its
    // child and the status monitor is centred on it.
    explicit TQtFPDialogs(TFPCustomControl& control, QWidget* parent = nullptr);
    ~TQtFPDialogs() override;
    TQtFPDialogs(const TQtFPDialogs&) = delete;
    TQtFPDialogs& operator=(const TQtFPDialogs&) = delete;

    std::optional<TLinkSettings> RunConfigDialog(const TLinkSettings& current) override;
    void OpenStatusMonitor() override;
    void EnsureStatusMonitor() override;
    void ShowStatusMonitorIfCreated() override;
    void NotifyStatusMonitor(TStatusMonitorEvent event) override;
    void Retranslate() override;
    std::optional<int> StatusMonitorIconState() const override;

    // The windows once created (null before); the status monitor's icon state,
    // blink included, and its IconStateChanged signal serve the status bar.
    TConfigDlg* ConfigDialog() const { return config_; }
    TStsMonDlg* StatusMonitor() const { return monitor_.get(); }
    TConfigDlg& EnsureConfigDialog();
    // The window a box or dialog about the printer stands over: the status
    // monitor while it is shown (so nothing raises the main form over it),
    // else the control's parent form.
    QWidget* FrontWindow() const;
    // The serial devices present, kept up to date while the event loop runs;
    // the configuration dialog's page of ports shows them, the owner may too.
    TDeviceMonitor& DeviceMonitor();

private:
    TFPCustomControl& control_;
    QPointer<QWidget> parent_;
    // The parent form may go first and take the dialog with it.
    QPointer<TConfigDlg> config_;
    std::unique_ptr<TStsMonDlg> monitor_;
    std::unique_ptr<TDeviceMonitor> devices_;
};

// Creates the windows' provider for the control and installs it; returns it
// (owned by the control).
TQtFPDialogs& InstallQtDialogs(TFPCustomControl& control, QWidget* parent = nullptr);

} // namespace kelt
