#pragma once
// Whether a device path names something this user may open, to tell a
// technician why opening a port failed.

#include <string>

namespace kelt {

enum class TDeviceAccess { Missing, Denied, Usable };

TDeviceAccess ProbeDeviceAccess(const std::string& path);

} // namespace kelt
