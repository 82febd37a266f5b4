#pragma once
// The configuration dialog's page of ports: every port number with the device
// it opens and whether that device is there, the serial devices present with
// what they are, and one choice per port to point it at another device.

#include <QWidget>

#include "platform/device_names.h"
#include "platform/tls_files.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace kelt {

class TDeviceMonitor;
struct TSerialDeviceInfo;

class TPortsPage : public QWidget {
    Q_OBJECT
public:
    explicit TPortsPage(TDeviceMonitor& devices, QWidget* parent = nullptr);

    // The store's mapping to show; not a change by the user.
    void SetDeviceMap(const TDeviceMap& devices);
    const TDeviceMap& DeviceMap() const { return map_; }
    void SetTlsMap(const TTlsMap& files);
    const TTlsMap& TlsMap() const { return tls_; }
    void Retranslate();

    // The port's device choice and the texts shown, for tests and the dialog.
    QComboBox* DeviceChoice(int portOrdinal) const;
    QTableWidget* PortTable() const { return ports_; }
    QTreeWidget* DeviceList() const { return devices_; }
    // The row's state text: present or absent.
    QString PortState(int portOrdinal) const;
    // The address typed for a port on a network serial server, its TLS files,
    // the button that puts them on the port and what the page says of them.
    QComboBox* NetworkPort() const { return networkPort_; }
    QLineEdit* NetworkAddress() const { return address_; }
    QLineEdit* TlsCa() const { return ca_; }
    QLineEdit* TlsCertificate() const { return cert_; }
    QLineEdit* TlsKey() const { return key_; }
    QPushButton* UseAddress() const { return useAddress_; }
    QString NetworkNotice() const;

    // Catalogue texts describing a device ("FTDI FT232R USB UART (0403:6001)").
    static QString Describe(const TSerialDeviceInfo& device);
    // "Com 3", "USB".
    static QString PortCaption(int portOrdinal);

signals:
    // The user pointed a port at another device.
    void MappingChanged();

private:
    void Refill();
    void ShowStates();
    void FillChoice(int portOrdinal);
    void Chosen(int portOrdinal);
    void ShowNetworkPort();
    void AddressChosen();
    void SayOfAddress(int portOrdinal);

    TDeviceMonitor& monitor_;
    TDeviceMap map_;
    QLabel* portsLabel_;
    QLabel* devicesLabel_;
    QTableWidget* ports_;
    QTreeWidget* devices_;
    QLabel* networkLabel_;
    QComboBox* networkPort_;
    QLabel* addressLabel_;
    QLineEdit* address_;
    QLabel* caLabel_;
    QLineEdit* ca_;
    QLabel* certLabel_;
    QLineEdit* cert_;
    QLabel* keyLabel_;
    QLineEdit* key_;
    QPushButton* useAddress_;
    QLabel* notice_;
    TTlsMap tls_{};
    bool filling_ = false;
};

} // namespace kelt
