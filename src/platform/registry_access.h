#pragma once
// The Windows registry under HKEY_CURRENT_USER, as the per-user store reads
// and writes it. Elsewhere there is none: no location is a registry one.

#include <string>
#include <vector>

namespace kelt {

struct TRegistryValue {
    std::string name;
    std::string text;
    bool integer = false;  // REG_DWORD; otherwise REG_SZ
};

// "HKEY_CURRENT_USER" or "HKEY_CURRENT_USER\<key>".
bool IsRegistryLocation(const std::string& location);
// The values of one key below the location; false when there is no such key.
bool ReadRegistryKey(const std::string& location, const std::string& key, std::vector<TRegistryValue>& values);
// Creates the key when missing, writes the values and removes those named.
bool WriteRegistryKey(const std::string& location, const std::string& key, const std::vector<TRegistryValue>& values,
                      const std::vector<std::string>& removed);

} // namespace kelt
