#pragma once
// The addresses a port can name on a network serial server:
// rfc2217://host:port, tcp://host:port and their TLS forms
// rfc2217+tls://host:port and tls://host:port.

#include <optional>
#include <string>

namespace kelt {

struct TNetworkAddress {
    bool telnet = false;  // RFC 2217: the server sets the line; raw TCP only carries bytes
    bool tls = false;
    std::string host;     // a name, an IPv4 address or an IPv6 one without brackets
    std::string port;     // decimal, 1..65535
};

// True when the name starts with one of the network schemes, valid or not:
// such a name is never a device path.
bool IsNetworkName(const std::string& name);
// Nothing for a name that is not a well-formed address.
std::optional<TNetworkAddress> ParseNetworkAddress(const std::string& name);
// "host:port", an IPv6 address in brackets: the server as a technician types it.
std::string HostAndPort(const TNetworkAddress& address);
// Loopback, private, link-local and unique-local addresses, names without a
// dot and names under .local or .lan. Anything else may cross the internet.
bool IsLocalNetworkHost(const std::string& host);

} // namespace kelt
