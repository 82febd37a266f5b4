#pragma once
// Arguments of the Mirra family's commands. They are the printer's own small
// numbers, so they stay plain integers: a value outside what a command accepts
// is refused by the command (EFP_E_InvalidDataInField), never by the type.

#include <cstdint>

namespace kelt {

using TShopInfoLine = uint8_t;     // 0-2 commercial address, 3-5 fiscal address, 6-8 gross income, 9 start of activities
using TSignAlg = uint8_t;          // 0, 1
using TSignSize = uint8_t;         // 0, 1, 2 (sent as 0, 1, 3)
using TLogoQlty = uint8_t;         // 0 "180 x 180 dpi" .. 5 "72 x 80 dpi"
using TScanFormat = uint8_t;       // 0, 1, 2
using TDspCursorCmd = uint8_t;     // 0 .. 10
using TDspSetPrefMode = uint8_t;   // 0, 1, 2
using TAuditFormat = uint8_t;      // 0 comma-separated text, 1 INI-style file
using TItemType = uint8_t;         // 0 .. 3
using TDiscType = uint8_t;         // 0 discount, 1 surcharge
using TSubtotalCmdAnswer = uint8_t;  // 0 .. 3
using TDocType = uint8_t;          // 0 "D" .. 6 "E"
using TVATResp = uint8_t;          // 0 "I" .. 8 "V"
using TPercepType = uint8_t;       // 0, 1, 2
using TCardType = uint8_t;         // 0, 1, 2
using TProtestLn = uint8_t;        // 0, 1, 2

} // namespace kelt
