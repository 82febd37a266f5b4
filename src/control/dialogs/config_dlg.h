#pragma once
// The host control's modal dialog for the link settings: port, baud rate and
// protocol.

#include <QDialog>

#include "control/fp_dialogs.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace kelt {

class TDeviceMonitor;
class TPortsPage;

class TConfigDlg : public QDialog {
    Q_OBJECT
public:
    // devices: the serial devices present, for the page of ports.
    explicit TConfigDlg(TDeviceMonitor& devices, QWidget* parent = nullptr);

    // Selects the settings in the three lists and shows the ports' devices;
    // this is not a change by the user.
    void SetSettings(const TLinkSettings& settings);
    TLinkSettings Settings() const;
    void Retranslate();

    QComboBox* PortList() const { return port_; }
    QComboBox* BaudList() const { return baud_; }
    QComboBox* ProtocolList() const { return protocol_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QTabWidget* Pages() const { return pages_; }
    TPortsPage* PortsPage() const { return portsPage_; }

private:
    void EnableOk();

    QTabWidget* pages_;
    TPortsPage* portsPage_;
    QLabel* portLabel_;
    QLabel* baudLabel_;
    QLabel* protocolLabel_;
    QComboBox* port_;
    QComboBox* baud_;
    QComboBox* protocol_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kelt
