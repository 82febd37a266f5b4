#pragma once
// The configuration dialog's page of ports: every port number with the device
// it opens and whether that device is there, the serial devices present with
// what they are, and one choice per port to point it at another device.

#include <QWidget>

#include "platform/device_names.h"

class QComboBox;
class QLabel;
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
    void Retranslate();

    // The port's device choice and the texts shown, for tests and the dialog.
    QComboBox* DeviceChoice(int portOrdinal) const;
    QTableWidget* PortTable() const { return ports_; }
    QTreeWidget* DeviceList() const { return devices_; }
    // The row's state text: present or absent.
    QString PortState(int portOrdinal) const;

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

    TDeviceMonitor& monitor_;
    TDeviceMap map_;
    QLabel* portsLabel_;
    QLabel* devicesLabel_;
    QTableWidget* ports_;
    QTreeWidget* devices_;
    bool filling_ = false;
};

} // namespace kelt
