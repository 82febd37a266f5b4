#pragma once
// A command handler that answers from the printer state, registered on the
// emulator's table outside the family's command rows: it takes on a fiscal
// status word set from outside first, and publishes the word the command
// leaves behind.

#include <cstdint>
#include <functional>

#include "command_table.h"
#include "printer_state.h"
#include "sim_command.h"

namespace kelt {

class TSimulator;

// Returns the return code and fills the answer's data; runs inside the
// printer state's lock.
using TStateHandler = std::function<uint16_t(TPrinterData& d, const TSimCommand& command, TFieldList& answer)>;

// A handler for the emulator's table. A refused command answers no data.
TCommandHandler StateCommand(TSimulator& sim, TPrinterState& printer, TStateHandler handler);

// The value of a binary field (raw bytes, most significant first); -1 when
// the field is empty or wider than two bytes.
int32_t BinaryField(const std::string& bytes);

} // namespace kelt
