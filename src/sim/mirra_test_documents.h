#pragma once
// What a Mirra printer prints for the technician's tests: the mechanism's
// diagnostic document, the ripple test and, when asked to, its fiscal
// characteristics. The answers stay those of the commands every family
// shares; these put the document on the paper as well, once the mechanism can
// print (offline, an open cover or no paper refuse it as any printing does).

namespace kelt {

class TSimulator;
class TPrinterState;

// Wraps the handlers of 0x0201, 0x0204 and 0x020A already on the emulator's table.
void RegisterMirraTestDocuments(TSimulator& sim, TPrinterState& printer);

} // namespace kelt
