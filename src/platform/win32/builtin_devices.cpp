/*
 * Finds Windows device paths: the last match of a wildcard pattern in natural name order, and the
 * device behind each built-in port ordinal, where one ordinal is the USB interface and the rest
 * are COM ports.
 */
#include "platform/device_names.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/usb_interface.h"
#include "platform/win32/wide_text.h"

namespace kelt {

std::string LastDeviceMatching(const std::string& pattern)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(Widen(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    const std::string pat = pattern;
    const size_t slash = pat.find_last_of("\\/");
    // FindFirstFileW gives bare file names, so the pattern's folder, with its trailing separator,
    // is put back in front.
    const std::string folder = slash == std::string::npos ? std::string() : pat.substr(0, slash + 1);
    std::vector<std::string> paths;
    do {
        paths.push_back(folder + Narrow(found.cFileName));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // paths holds at least one entry here, since FindFirstFileW already found one.
    return *std::max_element(paths.begin(), paths.end(), NaturalNameLess);
}

// An ordinal out of range gives an empty name; any other ordinal but the USB one names the COM
// port one higher, so 0 is COM1 and 9 is \\.\COM10.
std::string BuiltInDeviceForPort(int portOrdinal)
{
    if (portOrdinal < 0 || portOrdinal >= kPortCount)
        return {};
    if (portOrdinal == kUsbPortOrdinal)
        return PrinterUsbInterfacePath();
    // The \\.\ form reaches COM10 and above as well.
    return "\\\\.\\COM" + std::to_string(portOrdinal + 1);
}

} // namespace kelt
