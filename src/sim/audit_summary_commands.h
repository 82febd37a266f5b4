#pragma once
// The summary audits of the emulated printer: the fiscal journal's daily
// closings in a range of dates or Z numbers, added up and printed on the roll
// in one command (0x0810, 0x0811 and the counter set's 0x0820, 0x0821), and
// the counter information (0x0830).

namespace kelt {

class TSimulator;
class TPrinterState;

void RegisterAuditSummaryCommands(TSimulator& sim, TPrinterState& printer);

} // namespace kelt
