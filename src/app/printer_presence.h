#pragma once
// Follows the device of the printer's port: it goes away while the port is
// open (a cable pulled, an adapter unplugged, an emulator ended) and may come
// back under the same name.

#include <string>

namespace kelt {

class TPrinterPresence {
public:
    enum class TState {
        Quiet,  // nothing to tell: the device is there, or no port was opened yet
        Gone,   // the open port's device went away
        Back,   // the device that went away is there again: the port may be reopened
    };

    // The port was opened on this device (as the mapping names it).
    void PortOpened(const std::string& device);
    // The technician chose another port: what went before no longer matters.
    void Forget();
    // Whether the device is there now, as the device list or a failed command
    // tells; true when the state changed.
    bool Update(bool present);

    TState State() const { return state_; }
    const std::string& Device() const { return device_; }

private:
    TState state_ = TState::Quiet;
    std::string device_;
};

} // namespace kelt
