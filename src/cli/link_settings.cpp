/*
 * Translates the link settings between typed text and the link enums. A port goes through
 * ParsePortName, a speed is found by its position in kBaudRates, and a protocol by its lower-cased
 * name. The reverse functions give the names that messages print.
 */
#include "cli/link_settings.h"

#include <algorithm>
#include <cctype>

#include "platform/port_name.h"

namespace kelt {

namespace {

// A TBaudRate is an index into this table, so 9600 is rate 3.
constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::optional<TPortChoice> ParsePort(const std::string& text)
{
    const std::optional<TPortName> name = ParsePortName(text);
    if (!name)
        return std::nullopt;
    return TPortChoice{static_cast<TCommPort>(name->portOrdinal), name->devicePath};
}

std::optional<TBaudRate> ParseBaudRate(const std::string& text)
{
    // The match is on exact text, so "09600" or "9600 " is rejected.
    for (int i = 0; i < static_cast<int>(std::size(kBaudRates)); ++i)
        if (text == std::to_string(kBaudRates[i]))
            return static_cast<TBaudRate>(i);
    return std::nullopt;
}

std::optional<TProtocolType> ParseProtocol(const std::string& text)
{
    const std::string name = Lower(text);
    if (name == "extended" || name == "extendido")
        return protocol_Extended;
    if (name == "compatible")
        return protocol_Compatible;
    return std::nullopt;
}

std::string PortName(TCommPort port)
{
    // USB keeps its own name; any other port is counted from Com1, so Com1 prints "Com1".
    return port == USB ? "USB" : "Com" + std::to_string(port - Com1 + 1);
}

int BaudRateValue(TBaudRate rate)
{
    return kBaudRates[rate];
}

std::string ProtocolName(TProtocolType protocol)
{
    // Any protocol other than compatible is named "extendido".
    return protocol == protocol_Compatible ? "compatible" : "extendido";
}

} // namespace kelt
