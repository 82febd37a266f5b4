#pragma once
// The Mirra family's commands in the emulator.

namespace kelt {

class TSimulator;
class TPrinterState;

// Registers every Mirra command on the emulator's table. Each answers from
// and changes the printer state, and after each the emulator's fiscal status
// word (and the printer status word's device bits) show the new state. A
// fiscal status word set from outside in the meantime (a test) is taken on
// first.
void RegisterMirraCommands(TSimulator& sim, TPrinterState& printer);

} // namespace kelt
