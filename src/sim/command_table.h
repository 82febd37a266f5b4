#pragma once
// The printer's commands, one handler per 16-bit code. The command set grows by
// registering more handlers; a code without one is refused as invalid.

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "sim_command.h"

namespace kelt {

using TCommandHandler = std::function<TSimAnswer(const TSimCommand&)>;

class TCommandTable {
public:
    TCommandTable();

    // Replaces any handler of the same code. Safe while the emulator runs.
    void Register(uint16_t code, TCommandHandler handler);
    void Unregister(uint16_t code);
    bool Has(uint16_t code) const;
    // The code's handler, to wrap in one that does more; empty when none.
    TCommandHandler Handler(uint16_t code) const;

    // Runs the command's handler (without holding the table's lock). A binary
    // code field shorter than two bytes gives kReturnFrameTooShort; an unknown
    // or unreadable code kReturnInvalidCommand; a handler that throws
    // kReturnInternalError.
    TSimAnswer Dispatch(const TSimCommand& command) const;

private:
    mutable std::mutex lock_;
    std::unordered_map<uint16_t, TCommandHandler> handlers_;
};

} // namespace kelt
