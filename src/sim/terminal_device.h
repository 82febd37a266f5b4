#pragma once
// A terminal device that already exists, served as the printer's end of the
// line: a serial port wired to the host through a null-modem cable, or a
// pseudo-terminal that another program (a virtual machine) made.

#include <optional>
#include <string>

#include "sim_line.h"
#include "unique_fd.h"

namespace kelt {

class TTerminalDevice : public TSimLine {
public:
    explicit TTerminalDevice(std::string path) : path_(std::move(path)) {}
    ~TTerminalDevice() override { Close(); }

    // Raw mode at the printer's speed, DTR and RTS raised: across a null-modem
    // cable the printer's DTR is the host's DSR, its "ready". Held exclusively.
    bool Open(speed_t speed, std::string& error) override;
    void Close() override;
    bool IsOpen() const override { return fd_.Valid(); }

    int Fd() const override { return fd_.Get(); }
    const std::string& Path() const override { return path_; }

    // A real line does not tell the far end's speed.
    std::optional<speed_t> HostSpeed() const override { return std::nullopt; }
    // An adapter pulled out, or the program that made the pseudo-terminal
    // gone: opens the device again once it is back.
    bool Recover() override;

private:
    std::string path_;
    speed_t speed_ = B9600;
    TUniqueFd fd_;
};

} // namespace kelt
