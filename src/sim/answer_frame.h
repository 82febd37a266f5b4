#pragma once
// The printer's answer frames.
//
// Extended: printer status, fiscal status, the echoed code, the return code and
// the echoed extension, two raw bytes each (big-endian), then the data fields;
// every field escaped.
// Compatible: the code field exactly as received, then printer and fiscal
// status as four upper-case hexadecimal digits, then the data fields; it has
// no return code.

#include <cstdint>
#include <string>

#include "sim_command.h"

namespace kelt {

struct TStatusWords {
    uint16_t printer = 0;
    uint16_t fiscal = 0;
};

std::string BuildAnswerFrame(const TSimCommand& command, uint8_t sequence, TStatusWords status,
                             uint16_t returnCode, const TFieldList& data);

// The sequence number of the command answered before this one, when there is
// none or it is the same, the number the host used just before this one.
uint8_t StaleSequence(const TSimCommand& command, int previousSequence);

// The same frame with checksum digits that do not match.
std::string WithBadChecksum(const std::string& frame);

} // namespace kelt
