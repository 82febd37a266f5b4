#pragma once
// The emulator's own pseudo-terminal. It keeps a slave descriptor of its own
// open for its whole life, so the master never sees a hang-up when the host
// closes its side, however often that happens.

#include <optional>
#include <string>

#include "sim_line.h"
#include "unique_fd.h"

namespace kelt {

class TPseudoTerminal : public TSimLine {
public:
    // Opens master and slave, puts the slave in raw mode at the given speed.
    bool Open(speed_t speed, std::string& error) override;
    // Closing the master makes the host's reads on the slave fail.
    void Close() override;

    bool IsOpen() const override { return master_.Valid(); }
    int Fd() const override { return master_.Get(); }
    const std::string& Path() const override { return slavePath_; }

    // The output speed the host has set on the line (shared termios).
    std::optional<speed_t> HostSpeed() const override;
    // After a hang-up forced on the slave, takes a fresh slave descriptor.
    bool Recover() override;

private:
    TUniqueFd master_;
    TUniqueFd slave_;
    std::string slavePath_;
};

} // namespace kelt
