#pragma once
// Maps the component's port numbers to device paths.

#include <string>

namespace kelt {

class TUserStore;

constexpr int kUsbPortOrdinal = 16;

// Ordinals 0..15 are Com1..Com16, 16 is USB. The environment variable
// KELT_DEVICE_COM<n> / KELT_DEVICE_USB wins over the store's section "Devices",
// which wins over the built-in mapping. Empty when no device can be named.
std::string DevicePathForPort(int portOrdinal, const TUserStore* store = nullptr);

// The last path, in sorted order (numbers in names compared as numbers), that
// matches a glob pattern; empty when none does.
std::string LastDeviceMatching(const std::string& pattern);

} // namespace kelt
