#pragma once
// Port names as people type them, read by the rules of the system the
// program runs on: on Windows COM1, COM23, \\.\COM7 or USB; elsewhere Com1 to
// Com16, USB, a device path (/dev/ttyUSB0) or a network serial server's
// address (rfc2217://host:2001 and the other schemes of network_address.h).

#include <optional>
#include <string>

namespace kelt {

struct TPortName {
    int portOrdinal = 0;     // 0..15 Com1..Com16, 16 USB
    std::string devicePath;  // a device named outright; empty: the port's own
};

std::optional<TPortName> ParsePortName(const std::string& text);

// What ParsePortName takes, for a message that refuses a name.
std::string PortNamesAccepted();

} // namespace kelt
