#pragma once
// Texts for the printer are host code-page bytes (Windows-1252, one byte per
// character); what people type and read outside the workbench is UTF-8. The
// printer's character set lies within Latin-1, so the crossing is Latin-1.

#include <string>

namespace kelt {

// Characters outside Latin-1, and bytes that are no UTF-8, become '?'.
std::string Utf8ToHostText(const std::string& utf8);
std::string HostTextToUtf8(const std::string& host);

} // namespace kelt
