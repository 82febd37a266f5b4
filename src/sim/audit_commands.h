#pragma once
// The detailed audits of the emulated printer: the fiscal journal's daily
// closings in a range of dates or Z numbers, handed out as fixed-width
// records (a header, one record per closing, a summary) over as many continue
// answers as they need. Two command sets: 0x0812 to 0x0816 and the counter
// set 0x0822 to 0x0826.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/link_types.h"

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

// The journal's closings a range names: two fields, dates (ddmmyy) or Z
// numbers. 0, or why the printer refuses the range: a bad date or number, a
// range that runs backwards, no closing inside it.
uint16_t AuditedClosings(const TPrinterData& d, bool byDate, const TFieldList& range,
                         std::vector<TSimZClosing>& chosen);

// The closings added up as an audit's summary gives them: amounts and counts
// summed, last document numbers the highest.
TSimZClosing AuditTotals(const std::vector<TSimZClosing>& closings);

void RegisterAuditCommands(TSimulator& sim, TPrinterState& printer);

} // namespace kelt
