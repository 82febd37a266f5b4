#pragma once
// The one-letter codes of a buyer's identity document and VAT responsibility.

#include <optional>
#include <string>

#include "control/mirra_types.h"

namespace kelt {

// "D" "L" "T" "C" "P" "V" "E"; none above 6.
std::optional<std::string> DocTypeLetter(TDocType type);
// "I" "N" "M" "E" "U" "F" "T" "C" "V"; none above 8.
std::optional<std::string> VATRespLetter(TVATResp resp);

} // namespace kelt
