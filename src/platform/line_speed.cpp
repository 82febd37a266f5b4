/*
 * Turns a baud ordinal into bits per second by table lookup, with a fallback speed.
 */
#include "line_device.h"

#include <iterator>

namespace kelt {

namespace {

// Indexed by the TBaudRate ordinal.
constexpr int kBitsPerSecond[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kFallbackBitsPerSecond = 19200;

} // namespace

int BitsPerSecondFor(int baudOrdinal)
{
    // Example: ordinal 3 gives 9600; -1 or 8 gives 19200.
    if (baudOrdinal < 0 || baudOrdinal >= static_cast<int>(std::size(kBitsPerSecond)))
        return kFallbackBitsPerSecond;
    return kBitsPerSecond[baudOrdinal];
}

} // namespace kelt
