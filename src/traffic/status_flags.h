#pragma once
// The printer and fiscal status words of an answer as the states they carry,
// read with the Mirra family's meaning of the family-specific bits.

#include <cstdint>
#include <string>
#include <vector>

namespace kelt {

struct TStatusFlag {
    const char* id;    // stable name for scripts ("cover_open")
    std::string text;  // translated, UTF-8
};

// What differs from a printer at rest: only the set bits and the groups that
// are not in their normal state, in bit order from the top.
std::vector<TStatusFlag> PrinterStatusFlags(uint16_t word);
// The fiscal mode always, then what is set or in progress.
std::vector<TStatusFlag> FiscalStatusFlags(uint16_t word);

// Both, printer first.
std::vector<TStatusFlag> StatusFlags(uint16_t printerStatus, uint16_t fiscalStatus);
// The flags' texts joined by ", ".
std::string FlagsText(const std::vector<TStatusFlag>& flags);

} // namespace kelt
