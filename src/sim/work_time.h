#pragma once
// How long the printer works on a command before its final answer, and how it
// keeps the host waiting meanwhile.

namespace kelt {

enum class TKeepAlive : unsigned char { Dc2, Intermediate };

struct TWorkTime {
    int totalMs = 0;      // the final answer follows this long after the ACK
    int everyMs = 1000;   // a keep-alive at 0, every, 2 x every, ... while below total
    TKeepAlive keepAlive = TKeepAlive::Dc2;
};

} // namespace kelt
