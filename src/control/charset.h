#pragma once
// The printer's character set: sixteen Spanish letters and signs sit elsewhere
// in the printer's code page than in the host's (Windows-1252). Attribute
// sequences (ESC and what follows it) pass through untouched.

#include <string>

namespace kelt {

std::string ToPrinterCharset(const std::string& hostText);
std::string FromPrinterCharset(const std::string& printerText);

} // namespace kelt
