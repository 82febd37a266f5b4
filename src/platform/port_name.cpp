#include "platform/port_name.h"

#include <algorithm>
#include <cctype>

#include "platform/device_names.h"
#include "platform/network_address.h"

namespace kelt {

namespace {

constexpr int kBuiltInComPorts = 16;
// Windows numbers its COM ports up to 256.
constexpr int kLastWindowsComPort = 256;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The number of "comN" (any case, no leading zero), or none.
std::optional<int> ComNumber(const std::string& lowerName, int last)
{
    // Sizes 4 to 6 allow one to three digits, as in "com256"; a leading zero is refused, so
    // "com01" is not taken as port 1.
    if (lowerName.size() < 4 || lowerName.size() > 6 || lowerName.compare(0, 3, "com") != 0 || lowerName[3] == '0')
        return std::nullopt;
    const std::string digits = lowerName.substr(3);
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    // At most three digits reach here, so stoi cannot overflow, and the digit check above keeps it
    // from throwing.
    const int number = std::stoi(digits);
    if (number < 1 || number > last)
        return std::nullopt;
    return number;
}

} // namespace

#ifdef _WIN32

std::optional<TPortName> ParsePortName(const std::string& text)
{
    std::string name = Lower(text);
    if (name == "usb")
        return TPortName{kUsbPortOrdinal, {}};
    if (name.rfind("\\\\.\\", 0) == 0)
        name.erase(0, 4);
    const std::optional<int> number = ComNumber(name, kLastWindowsComPort);
    if (!number)
        return std::nullopt;
    // COM1..COM16 are the component's own ports; any other is reached by its
    // device name, which also reaches COM10 and above.
    if (*number <= kBuiltInComPorts)
        return TPortName{*number - 1, {}};
    // For example, "com23" gives {0, "\\.\COM23"}.
    return TPortName{0, "\\\\.\\COM" + std::to_string(*number)};
}

std::string PortNamesAccepted()
{
    return "COM1..COM256, \\\\.\\COMn o USB";
}

#else

std::optional<TPortName> ParsePortName(const std::string& text)
{
    // Any name starting with '/' is taken as a device path exactly as typed, with no further check
    // here.
    if (!text.empty() && text.front() == '/')
        return TPortName{0, text};
    if (IsNetworkName(text)) {
        if (!ParseNetworkAddress(text))
            return std::nullopt;
        return TPortName{0, text};
    }
    const std::string name = Lower(text);
    if (name == "usb")
        return TPortName{kUsbPortOrdinal, {}};
    const std::optional<int> number = ComNumber(name, kBuiltInComPorts);
    if (!number)
        return std::nullopt;
    return TPortName{*number - 1, {}};
}

std::string PortNamesAccepted()
{
    return "Com1..Com16, USB, la ruta de un dispositivo (/dev/ttyUSB0) o una dirección de red (rfc2217://equipo:2001)";
}

#endif

} // namespace kelt
