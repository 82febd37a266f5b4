#pragma once
// Line speeds in bits per second and their terminal codes.

#include <termios.h>

#include <optional>

namespace kelt {

// The terminal code of a supported speed; nullopt for any other number.
std::optional<speed_t> SpeedCode(int baud);
// Bits per second of a terminal code; 0 when it is not a supported speed.
int BaudOfSpeedCode(speed_t code);

} // namespace kelt
