/*
 * Maps between bits per second and termios speed codes through one table of eight supported
 * speeds, searched linearly in both directions.
 */
#include "line_speed.h"

namespace kelt {

namespace {

struct SpeedRow {
    int baud;
    speed_t code;
};

constexpr SpeedRow kSpeeds[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

} // namespace

std::optional<speed_t> SpeedCode(int baud)
{
    for (const auto& row : kSpeeds)
        if (row.baud == baud)
            return row.code;
    return std::nullopt;
}

int BaudOfSpeedCode(speed_t code)
{
    for (const auto& row : kSpeeds)
        if (row.code == code)
            return row.baud;
    // 0 marks a code outside the table, such as B300.
    return 0;
}

} // namespace kelt
