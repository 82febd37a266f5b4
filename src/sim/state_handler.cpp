/*
 * Wraps a state handler so the printer state and the emulator's fiscal status word agree before
 * and after each command; also reads short binary fields as numbers.
 */
#include "state_handler.h"

#include "simulator.h"

namespace kelt {

TCommandHandler StateCommand(TSimulator& sim, TPrinterState& printer, TStateHandler handler)
{
    return [&sim, &printer, handler = std::move(handler)](const TSimCommand& command) {
        // A word set from outside since the last command is adopted before the handler runs.
        const uint16_t outside = sim.FiscalStatus();
        if (outside != printer.FiscalStatus())
            printer.AdoptFiscalStatus(outside);
        TSimAnswer answer;
        TFieldList data;
        uint16_t fiscal = 0;
        printer.With([&](TPrinterData& d) {
            answer.returnCode = handler(d, command, data);
            fiscal = d.FiscalStatus();
        });
        if (answer.returnCode == kReturnOk)
            answer.data = std::move(data);
        sim.SetFiscalStatus(fiscal);
        return answer;
    };
}

int32_t BinaryField(const std::string& bytes)
{
    if (bytes.empty() || bytes.size() > 2)
        return -1;
    int32_t value = 0;
    // Example: bytes 0x01 0x2C give 0x012C, which is 300.
    for (unsigned char c : bytes)
        value = value << 8 | c;
    return value;
}

} // namespace kelt
