#include "platform/ip_literal.h"

// inet_pton under the same name on both systems; only its header differs.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace kelt {

std::optional<TIpv4Bytes> ParseIpv4(const std::string& text)
{
    TIpv4Bytes bytes{};
    if (::inet_pton(AF_INET, text.c_str(), bytes.data()) != 1)
        return std::nullopt;
    return bytes;
}

std::optional<TIpv6Bytes> ParseIpv6(const std::string& text)
{
    TIpv6Bytes bytes{};
    if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1)
        return std::nullopt;
    return bytes;
}

} // namespace kelt
