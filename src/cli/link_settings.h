#pragma once
// The link settings a command line names: ports, speeds and protocols as the
// technician types them, and as messages name them.

#include <optional>
#include <string>

#include "link/link_types.h"

namespace kelt {

// A port by the system's rules (platform/port_name.h): on Windows COMn,
// \\.\COMn or USB; elsewhere Com1..Com16, USB, a device path
// ("/dev/ttyUSB0") or a network server's address ("rfc2217://host:2001").
struct TPortChoice {
    TCommPort port = Com1;
    std::string devicePath;  // set for a path given on the command line
};

std::optional<TPortChoice> ParsePort(const std::string& text);
std::optional<TBaudRate> ParseBaudRate(const std::string& text);
std::optional<TProtocolType> ParseProtocol(const std::string& text);

std::string PortName(TCommPort port);
int BaudRateValue(TBaudRate rate);
std::string ProtocolName(TProtocolType protocol);

} // namespace kelt
