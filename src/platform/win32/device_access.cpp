#include "platform/device_access.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace kelt {

TDeviceAccess ProbeDeviceAccess(const std::string& path)
{
    if (path.empty())
        return TDeviceAccess::Missing;
    // Asking for no access at all opens even a port another program holds.
    HANDLE handle = ::CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return TDeviceAccess::Usable;
    }
    // A port that another program holds refuses even that; Windows has no
    // device permissions a technician would change.
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TDeviceAccess::Missing
                                                                          : TDeviceAccess::Usable;
}

} // namespace kelt
