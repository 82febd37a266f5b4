#pragma once
// Numeric IP addresses written as text, read as the system's resolver reads them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelt {

using TIpv4Bytes = std::array<uint8_t, 4>;
using TIpv6Bytes = std::array<uint8_t, 16>;

// The address's bytes in network order; nothing for any other text.
std::optional<TIpv4Bytes> ParseIpv4(const std::string& text);
std::optional<TIpv6Bytes> ParseIpv6(const std::string& text);

} // namespace kelt
