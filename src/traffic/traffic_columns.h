#pragma once
// A traffic row as text: the columns a person reads (the workbench's view,
// the command line) and the CSV line a spreadsheet reads.

#include <cstdint>
#include <string>

#include "traffic/traffic_pairer.h"

namespace kelt {

struct TTrafficColumns {
    std::string time;      // hh:mm:ss, or hh:mm:ss.zzz when known to the millisecond
    std::string name;      // the command's name, or what the row is
    std::string code;      // "0A01/0180": code and extension
    std::string fields;    // the command's fields, then "→" and the answer's
    std::string result;    // return code and text, or the failure
    std::string flags;     // the answer's status flags
    std::string duration;  // "0.125 s", or "2 s" when known to the second
};

TTrafficColumns RecordColumns(const TTrafficRecord& record);

std::string TimeText(int64_t timeMs, bool exact);
std::string DurationText(int64_t durationMs, bool exact);
// A stable name for scripts: "exchange", "no_answer", "nak" ...
const char* KindId(TTrafficRowKind kind);

// One CSV line per row (RFC 4180 quoting, UTF-8, no line end).
std::string CsvHeader();
std::string CsvLine(const TTrafficRecord& record);

} // namespace kelt
