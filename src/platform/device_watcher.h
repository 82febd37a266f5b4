#pragma once
// Tells when serial devices come and go: an adapter plugged in or pulled out,
// a by-id name made or removed, an emulator's link made again.
//
//   TDeviceWatcher watcher;                 // the system's /dev
//   watcher.WatchPath("/tmp/printer");      // a device outside /dev as well
//   poll watcher.Handle() (or hand it to an event loop), then
//   for (const TDeviceEvent& e : watcher.TakeEvents()) ...

#include <memory>
#include <string>
#include <vector>

#include "serial_devices.h"

namespace kelt {

enum class TDeviceChange { Added, Removed };

struct TDeviceEvent {
    TDeviceChange change;
    std::string path;  // the node or link that came or went
    bool operator==(const TDeviceEvent&) const = default;
};

class TDeviceWatcher {
public:
    explicit TDeviceWatcher(TDeviceRoots roots = {});
    ~TDeviceWatcher();
    TDeviceWatcher(const TDeviceWatcher&) = delete;
    TDeviceWatcher& operator=(const TDeviceWatcher&) = delete;

    // False when nothing could be watched; the owner then lists again when asked.
    bool Active() const;
    // Readable while events wait: for poll or an event loop's socket notifier.
    int Handle() const;
    // Also reports a path outside the watched device folders, such as an
    // emulator's link; the folder it lies in must exist.
    bool WatchPath(const std::string& path);
    // What happened since the last call, in order, repeats dropped; never blocks.
    std::vector<TDeviceEvent> TakeEvents();
    // Waits up to timeoutMs for something to happen; true when it did.
    bool Wait(int timeoutMs) const;

private:
    class TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace kelt
