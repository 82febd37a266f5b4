#include "command_table.h"

#include <cstdio>
#include <exception>

namespace kelt {

TCommandTable::TCommandTable()
{
    // The status words ride on every answer; asking for them needs no data.
    Register(kCmdGetStatus, [](const TSimCommand&) { return TSimAnswer{}; });
}

void TCommandTable::Register(uint16_t code, TCommandHandler handler)
{
    std::lock_guard guard(lock_);
    handlers_[code] = std::move(handler);
}

void TCommandTable::Unregister(uint16_t code)
{
    std::lock_guard guard(lock_);
    handlers_.erase(code);
}

bool TCommandTable::Has(uint16_t code) const
{
    std::lock_guard guard(lock_);
    return handlers_.count(code) != 0;
}

TCommandHandler TCommandTable::Handler(uint16_t code) const
{
    std::lock_guard guard(lock_);
    auto it = handlers_.find(code);
    return it != handlers_.end() ? it->second : TCommandHandler{};
}

TSimAnswer TCommandTable::Dispatch(const TSimCommand& command) const
{
    TSimAnswer refused;
    if (!command.codeValid) {
        // Only a binary code field can be too short; a longer one, or a
        // Compatible code text that is not a number, is an unknown command.
        bool tooShort = command.protocol == protocol_Extended &&
                        (command.fields.empty() || command.fields[0].size() < 2);
        refused.returnCode = tooShort ? kReturnFrameTooShort : kReturnInvalidCommand;
        return refused;
    }
    TCommandHandler handler;
    {
        std::lock_guard guard(lock_);
        auto it = handlers_.find(command.code);
        if (it != handlers_.end())
            handler = it->second;
    }
    if (!handler) {
        refused.returnCode = kReturnInvalidCommand;
        return refused;
    }
    try {
        return handler(command);
    } catch (const std::exception& e) {
        // A broken handler must not take the emulator's thread down with it.
        std::fprintf(stderr, "kelt-sim: command %04X failed: %s\n", command.code, e.what());
        refused.returnCode = kReturnInternalError;
        return refused;
    }
}

} // namespace kelt
