#pragma once
// The detailed audits of the emulated printer: the fiscal journal's daily
// closings in a range of dates or Z numbers, handed out as fixed-width
// records (a header, one record per closing, a summary) over as many continue
// answers as they need. Two command sets: 0x0812 to 0x0816 and the counter
// set 0x0822 to 0x0826.

#include <cstddef>
#include <string>
#include <vector>

namespace kelt {

class TSimulator;
class TPrinterState;
struct TPrinterData;
struct TSimZClosing;

// Records a continue answer carries at most.
constexpr size_t kAuditRecordsPerAnswer = 3;

// The records of an audit over these closings, each of its fixed width. The
// counter set marks its records with the odd kind characters ("1", "3", "8").
std::vector<std::string> AuditRecords(const TPrinterData& d, const std::vector<TSimZClosing>& closings,
                                      bool counterSet);

void RegisterAuditCommands(TSimulator& sim, TPrinterState& printer);

} // namespace kelt
