#include "platform/local_clock.h"

#include <cctype>

namespace kelt {

char FormatSeparator(const char* format, char fallback)
{
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') {
            const unsigned char c = static_cast<unsigned char>(*p);
            // A letter or a byte of a longer character is no separator this
            // 8-bit log can carry.
            return c < 0x80 && std::ispunct(c) ? *p : fallback;
        }
        ++p;
        if (*p == 'E' || *p == 'O')
            ++p;
        switch (*p) {
        case 'D': return '/';   // %m/%d/%y
        case 'F': return '-';   // %Y-%m-%d
        case 'T':
        case 'R': return ':';   // %H:%M:%S, %H:%M
        case '\0': return fallback;
        default: break;
        }
    }
    return fallback;
}

} // namespace kelt
