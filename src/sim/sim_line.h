#pragma once
// The emulator's end of the printer's line: a pseudo-terminal of its own, or
// a terminal device that already exists (a serial port at the far end of a
// null-modem cable, another program's pseudo-terminal).

#include <termios.h>

#include <optional>
#include <string>

namespace kelt {

class TSimLine {
public:
    virtual ~TSimLine() = default;

    // Opens the line at the printer's speed.
    virtual bool Open(speed_t speed, std::string& error) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Read and written by the emulator, never blocking.
    virtual int Fd() const = 0;
    // What the host opens: the slave of the emulator's own pseudo-terminal,
    // or the device served.
    virtual const std::string& Path() const = 0;

    // The speed the host has set, where the line shares it with the host (a
    // pseudo-terminal); none where it does not: on a real line a host at
    // another speed sends only noise, and that is what arrives.
    virtual std::optional<speed_t> HostSpeed() const = 0;

    // The line hung up or failed: take it again if it can be taken. False
    // while it cannot; the caller waits before asking again.
    virtual bool Recover() = 0;
};

} // namespace kelt
