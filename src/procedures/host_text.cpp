/*
 * Converts text between UTF-8 and the host's one-byte code page by way of Latin-1. Code points up
 * to 0xFF become one host byte each. Any other code point, and any malformed sequence, becomes
 * '?'. Host bytes at or above 0x80 become two UTF-8 bytes.
 */
#include "procedures/host_text.h"

#include <cstdint>

namespace kelt {

namespace {

// The code point of the UTF-8 sequence at i, moving i past it; -1 for a
// malformed sequence (i then moves by one byte).
int32_t NextCodePoint(const std::string& s, size_t& i)
{
    // A byte from 0x80 to 0xBF cannot lead a sequence and falls to the final else. After a -1 for
    // a short or broken sequence, i has moved past this lead byte only, so the next call rereads
    // the bytes after it.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    int32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return -1;
    }
    if (s.size() - i < static_cast<size_t>(extra))
        return -1;
    for (int k = 0; k < extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra);
    // Overlong forms are malformed.
    static constexpr int32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // Example: C0 80 decodes to 0, which is below 0x80, so it is rejected.
    return cp < kLeast[extra] ? -1 : cp;
}

} // namespace

std::string Utf8ToHostText(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const int32_t cp = NextCodePoint(utf8, i);
        // Example: C3 A9 decodes to 0xE9 and is kept as that byte, while E2 82 AC gives 0x20AC,
        // above 0xFF, so it becomes '?'.
        out += cp >= 0 && cp <= 0xFF ? static_cast<char>(cp) : '?';
    }
    return out;
}

std::string HostTextToUtf8(const std::string& host)
{
    std::string out;
    out.reserve(host.size());
    for (char c : host) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // Example: byte 0xE9 becomes 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

} // namespace kelt
