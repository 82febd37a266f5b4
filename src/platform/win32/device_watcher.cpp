#include "platform/device_watcher.h"

#include <windows.h>

namespace kelt {

// Windows tells of devices through window messages this layer does not own:
// nothing is watched, and the owner lists again at its own pace.
class TDeviceWatcher::TImpl {};

TDeviceWatcher::TDeviceWatcher(TDeviceRoots) : impl_(std::make_unique<TImpl>()) {}

TDeviceWatcher::~TDeviceWatcher() = default;

bool TDeviceWatcher::Active() const
{
    return false;
}

int TDeviceWatcher::Handle() const
{
    return -1;
}

bool TDeviceWatcher::WatchPath(const std::string&)
{
    return false;
}

std::vector<TDeviceEvent> TDeviceWatcher::TakeEvents()
{
    return {};
}

bool TDeviceWatcher::Wait(int timeoutMs) const
{
    ::Sleep(timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0);
    return false;
}

} // namespace kelt
