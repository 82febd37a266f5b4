#include "cli/link_settings.h"

#include <algorithm>
#include <cctype>

#include "platform/network_address.h"

namespace kelt {

namespace {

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
    if (!text.empty() && text.front() == '/')
        return TPortChoice{Com1, text};
    if (IsNetworkName(text)) {
        if (!ParseNetworkAddress(text))
            return std::nullopt;
        return TPortChoice{Com1, text};
    }
    const std::string name = Lower(text);
    if (name == "usb")
        return TPortChoice{USB, {}};
    if (name.size() < 4 || name.compare(0, 3, "com") != 0)
        return std::nullopt;
    const std::string digits = name.substr(3);
    if (digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const int number = std::stoi(digits);
    if (number < 1 || number > 16)
        return std::nullopt;
    return TPortChoice{static_cast<TCommPort>(Com1 + number - 1), {}};
}

std::optional<TBaudRate> ParseBaudRate(const std::string& text)
{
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
    return port == USB ? "USB" : "Com" + std::to_string(port - Com1 + 1);
}

int BaudRateValue(TBaudRate rate)
{
    return kBaudRates[rate];
}

std::string ProtocolName(TProtocolType protocol)
{
    return protocol == protocol_Compatible ? "compatible" : "extendido";
}

} // namespace kelt
