/*
 * Recognises the four network schemes, splits the rest into host and port, and checks each part.
 * The shared scheme table gives each address its telnet and TLS flags. Bracketed hosts must be
 * IPv6 literals, and unbracketed ones must be valid host names. HostAndPort rebuilds the typed
 * form, adding brackets back. IsLocalNetworkHost classifies a host by IPv4 or IPv6 range, or else
 * by the shape of the name.
 */
#include "network_address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "ip_literal.h"

namespace kelt {

namespace {

struct SchemeRow {
    const char* prefix;
    bool telnet;
    bool tls;
};

constexpr SchemeRow kSchemes[] = {
    {"rfc2217://", true, false},
    {"rfc2217+tls://", true, true},
    {"tcp://", false, false},
    {"tls://", false, true},
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const SchemeRow* SchemeOf(const std::string& name)
{
    const std::string lower = Lower(name.substr(0, 16));
    for (const SchemeRow& row : kSchemes)
        if (lower.rfind(row.prefix, 0) == 0)
            return &row;
    return nullptr;
}

bool ValidHostName(const std::string& host)
{
    // A name is 1 to 253 characters in dot-separated labels of 1 to 63 letters, digits or hyphens;
    // "a..b" fails at the empty label, and a trailing hyphen passes.
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.back() == '.' ||
        host.front() == '-')
        return false;
    size_t label = 0;
    for (char c : host) {
        if (c == '.') {
            if (label == 0)
                return false;
            label = 0;
            continue;
        }
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
        if (++label > 63)
            return false;
    }
    return true;
}

bool ValidPort(const std::string& port)
{
    // At most five digits keeps stol far from overflow; then "0" and "70000" are refused by the
    // range check.
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const long value = std::stol(port);
    return value >= 1 && value <= 65535;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

bool IsNetworkName(const std::string& name)
{
    return SchemeOf(name) != nullptr;
}

std::optional<TNetworkAddress> ParseNetworkAddress(const std::string& name)
{
    const SchemeRow* scheme = SchemeOf(name);
    if (!scheme)
        return std::nullopt;
    const std::string rest = name.substr(std::strlen(scheme->prefix));
    TNetworkAddress address{scheme->telnet, scheme->tls, {}, {}};
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        // The port must follow the bracket at once: "[::1]:23" gives close 4, host "::1" and port
        // "23", while "[::1]23" is refused.
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        address.host = rest.substr(1, close - 1);
        address.port = rest.substr(close + 2);
        if (!ParseIpv6(address.host))
            return std::nullopt;
    } else {
        // The last colon splits host from port, so an unbracketed "::1:23" gives host "::1", which
        // fails as a host name.
        const size_t colon = rest.rfind(':');
        if (colon == std::string::npos)
            return std::nullopt;
        address.host = rest.substr(0, colon);
        address.port = rest.substr(colon + 1);
        if (!ValidHostName(address.host))
            return std::nullopt;
    }
    if (!ValidPort(address.port))
        return std::nullopt;
    return address;
}

std::string HostAndPort(const TNetworkAddress& address)
{
    const bool ipv6 = address.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + address.port;
}

bool IsLocalNetworkHost(const std::string& host)
{
    if (const auto v4 = ParseIpv4(host)) {
        const uint32_t a = uint32_t{(*v4)[0]} << 24 | uint32_t{(*v4)[1]} << 16 | uint32_t{(*v4)[2]} << 8 | (*v4)[3];
        auto in = [a](uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
        return in(0x7F000000, 8) || in(0x0A000000, 8) || in(0xAC100000, 12) ||
               in(0xC0A80000, 16) || in(0xA9FE0000, 16);
    }
    if (const auto v6 = ParseIpv6(host)) {
        const TIpv6Bytes& b = *v6;
        const bool loopback = b == TIpv6Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        // The first ten bits are 1111111010, as in fe80::1.
        const bool linkLocal = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;
        if (loopback || linkLocal)
            return true;
        return (b[0] & 0xFE) == 0xFC;  // unique local
    }
    const std::string lower = Lower(host);
    // A bare name such as "printer" has no dot and counts as local, as does "box.lan".
    return lower.find('.') == std::string::npos || EndsWith(lower, ".local") ||
           EndsWith(lower, ".lan");
}

} // namespace kelt
