#pragma once
// The running program's version information, by the keys of a version
// resource: "ProductName", "FileVersion", "CompanyName", "LegalCopyright".

#include <QString>

namespace kelt {

// Empty for a key the program does not carry.
QString VersionInfoValue(const QString& key);

} // namespace kelt
