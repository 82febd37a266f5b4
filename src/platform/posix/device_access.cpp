/*
 * Sorts a path into Missing (empty or absent), Usable (both readable and writable by this process)
 * or Denied (present but not both).
 */
#include "platform/device_access.h"

#include <unistd.h>

namespace kelt {

TDeviceAccess ProbeDeviceAccess(const std::string& path)
{
    if (path.empty() || ::access(path.c_str(), F_OK) != 0)
        return TDeviceAccess::Missing;
    return ::access(path.c_str(), R_OK | W_OK) == 0 ? TDeviceAccess::Usable : TDeviceAccess::Denied;
}

} // namespace kelt
