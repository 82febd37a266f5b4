#pragma once
// How long bytes take on an asynchronous serial line: ten bits a byte (start
// bit, eight data bits, stop bit). A device may report its bytes gone long
// before the line has carried them; this is the time they really need.

#include <chrono>
#include <cstddef>

namespace kelt {

constexpr std::chrono::microseconds WireTime(size_t bytes, int bitsPerSecond)
{
    if (bitsPerSecond <= 0)
        return std::chrono::microseconds(0);
    return std::chrono::microseconds(static_cast<long long>(bytes) * 10'000'000LL / bitsPerSecond);
}

// Whole milliseconds, rounded up, so a wait for them never ends early.
constexpr int WireTimeMs(size_t bytes, int bitsPerSecond)
{
    if (bitsPerSecond <= 0)
        return 0;
    const long long bits = static_cast<long long>(bytes) * 10'000LL;
    return static_cast<int>((bits + bitsPerSecond - 1) / bitsPerSecond);
}

} // namespace kelt
