#pragma once
// How long the printer works on a command before its final answer, and how it
// keeps the host waiting meanwhile.

namespace kelt {

// Noise: a stray byte that means nothing, where a keep-alive would be.
enum class TKeepAlive : unsigned char { Dc2, Intermediate, Noise };

struct TWorkTime {
    int totalMs = 0;      // the final answer follows this long after the ACK
    int everyMs = 1000;   // a keep-alive at 0, every, 2 x every, ... while below total
    TKeepAlive keepAlive = TKeepAlive::Dc2;
};

} // namespace kelt
