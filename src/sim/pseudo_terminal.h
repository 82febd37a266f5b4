#pragma once
// The emulator's end of a pseudo-terminal. It keeps a slave descriptor of its
// own open for its whole life, so the master never sees a hang-up when the
// host closes its side, however often that happens.

#include <termios.h>

#include <optional>
#include <string>

#include "unique_fd.h"

namespace kelt {

class TPseudoTerminal {
public:
    // Opens master and slave, puts the slave in raw mode at the given speed.
    bool Open(speed_t speed, std::string& error);
    // Closing the master makes the host's reads on the slave fail.
    void Close();

    bool IsOpen() const { return master_.Valid(); }
    int Master() const { return master_.Get(); }
    const std::string& SlavePath() const { return slavePath_; }

    // The output speed the host has set on the line (shared termios).
    std::optional<speed_t> HostSpeed() const;
    // After a hang-up forced on the slave, takes a fresh slave descriptor.
    bool ReopenSlave();

private:
    TUniqueFd master_;
    TUniqueFd slave_;
    std::string slavePath_;
};

} // namespace kelt
