#pragma once
// Texts for return codes, command codes and the component's own errors: a
// family installs its tables, the base class keeps the last-error one.

#include <cstdint>
#include <span>
#include <string>

#include "link/link_types.h"

namespace kelt {

struct TMessageEntry {
    uint16_t code;
    const char* text;  // UTF-8; a catalogue key or a text shown as stored
};

using TMessageTable = std::span<const TMessageEntry>;

// The first entry with the code, translated; otherwise the translated fallback.
std::string LookupMessage(uint16_t code, TMessageTable table, const char* fallback);

// One entry per TErrorType, in ordinal order.
TMessageTable LastErrorTable();

constexpr const char* kUnknownReturnCode = "Unknown return code";
constexpr const char* kUnknownError = "Unknown error";
constexpr const char* kUnknownCommand = "Unknown command";

} // namespace kelt
