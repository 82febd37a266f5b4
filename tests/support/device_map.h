#pragma once
// Every port of the component (COM1 to COM16 and USB) mapped through the
// environment for one test: to a device that does not exist, unless the test
// puts a device (the emulator's pty) on it. The old values come back at the end.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/device_names.h"

namespace kelt::testing {

class TDeviceMapScope {
public:
    // absentFolder: where the missing devices would be.
    explicit TDeviceMapScope(const std::string& absentFolder)
    {
        for (int port = 0; port <= kUsbPortOrdinal; ++port) {
            const std::string name = VariableOf(port);
            const char* old = std::getenv(name.c_str());
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name.c_str(), (absentFolder + "/no-device-" + std::to_string(port)).c_str(), 1);
        }
    }
    ~TDeviceMapScope()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    TDeviceMapScope(const TDeviceMapScope&) = delete;
    TDeviceMapScope& operator=(const TDeviceMapScope&) = delete;

    // Port ordinal 0 to 15 (COM1 to COM16) or 16 (USB).
    void Map(int port, const std::string& device) { ::setenv(VariableOf(port).c_str(), device.c_str(), 1); }

    static std::string VariableOf(int port)
    {
        return port == kUsbPortOrdinal ? "KELT_DEVICE_USB" : "KELT_DEVICE_COM" + std::to_string(port + 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace kelt::testing
