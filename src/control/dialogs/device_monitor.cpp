/*
 * Keeps the list of serial devices under the roots current by pairing a platform watcher's handle
 * with a socket notifier on the Qt event loop. StartWatching builds a fresh watcher for roots_,
 * replays the extra watched paths and lists the devices. TakeEvents and Refresh list again and
 * emit DevicesChanged only after devices_ is updated.
 */
#include "device_monitor.h"

#include <QSocketNotifier>

#include <algorithm>

namespace kelt {

TDeviceMonitor::TDeviceMonitor(QObject* parent) : QObject(parent)
{
    StartWatching();
}

TDeviceMonitor::~TDeviceMonitor() = default;

void TDeviceMonitor::SetRoots(const TDeviceRoots& roots)
{
    roots_ = roots;
    StartWatching();
    // The empty event list tells listeners to reread everything.
    emit DevicesChanged({});
}

void TDeviceMonitor::StartWatching()
{
    // The notifier goes before the watcher whose handle it watches.
    delete notifier_;
    notifier_ = nullptr;
    watcher_ = std::make_unique<TDeviceWatcher>(roots_);
    for (const std::string& path : watchedPaths_)
        watcher_->WatchPath(path);
    // With no valid handle no notifier is made, and the list changes only through Refresh or
    // SetRoots.
    if (watcher_->Handle() >= 0) {
        notifier_ = new QSocketNotifier(watcher_->Handle(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TDeviceMonitor::TakeEvents);
    }
    devices_ = ListSerialDevices(roots_);
}

void TDeviceMonitor::WatchPath(const std::string& path)
{
    // Empty and duplicate paths are ignored, so each path is watched once and replayed once for
    // every new watcher.
    if (path.empty() || std::find(watchedPaths_.begin(), watchedPaths_.end(), path) != watchedPaths_.end())
        return;
    watchedPaths_.push_back(path);
    watcher_->WatchPath(path);
}

const TSerialDeviceInfo* TDeviceMonitor::Find(const std::string& path) const
{
    return FindSerialDevice(devices_, path);
}

void TDeviceMonitor::Refresh()
{
    devices_ = ListSerialDevices(roots_);
    emit DevicesChanged({});
}

void TDeviceMonitor::TakeEvents()
{
    std::vector<TDeviceEvent> events = watcher_->TakeEvents();
    // A wake-up that yields no events neither lists again nor emits.
    if (events.empty())
        return;
    devices_ = ListSerialDevices(roots_);
    emit DevicesChanged(events);
}

} // namespace kelt
