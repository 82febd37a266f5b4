#pragma once
// The one crossing between the workbench's texts (Qt, Unicode) and the
// component's: printer texts are Windows-1252 bytes, the component's messages
// are UTF-8. Latin-1 agrees with Windows-1252 for every character the printer's
// character set converts, so the printer side goes through Latin-1.

#include <string>

#include <QString>

namespace kelt {

// A text for a printer command; characters outside Latin-1 become '?'.
std::string ToPrinterText(const QString& text);
// A text read from a printer answer.
QString FromPrinterText(const std::string& bytes);
// A message of the component (catalogue, return codes, command names).
QString FromComponentMessage(const std::string& utf8);

} // namespace kelt
