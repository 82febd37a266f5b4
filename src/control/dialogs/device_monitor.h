#pragma once
// The serial devices present, kept up to date on a Qt event loop: listed
// once, listed again whenever the watcher reports that one came or went.

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "platform/device_watcher.h"
#include "platform/serial_devices.h"

class QSocketNotifier;

namespace kelt {

class TDeviceMonitor : public QObject {
    Q_OBJECT
public:
    explicit TDeviceMonitor(QObject* parent = nullptr);
    ~TDeviceMonitor() override;

    // Where the devices are looked for; the system's by default.
    void SetRoots(const TDeviceRoots& roots);
    const TDeviceRoots& Roots() const { return roots_; }

    const std::vector<TSerialDeviceInfo>& Devices() const { return devices_; }
    // The present device a path (node, by-id name, link) stands for; null when none.
    const TSerialDeviceInfo* Find(const std::string& path) const;
    // Also tell when this path (a device outside the device folder, such as an
    // emulator's link) comes or goes.
    void WatchPath(const std::string& path);
    // Lists again now, whatever the watcher said.
    void Refresh();

signals:
    // Something came or went; Devices() is already up to date.
    void DevicesChanged(const std::vector<kelt::TDeviceEvent>& events);

private:
    void StartWatching();
    void TakeEvents();

    TDeviceRoots roots_;
    std::vector<TSerialDeviceInfo> devices_;
    std::vector<std::string> watchedPaths_;
    std::unique_ptr<TDeviceWatcher> watcher_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kelt
