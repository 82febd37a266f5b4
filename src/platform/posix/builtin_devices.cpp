/*
 * Maps a port ordinal to a device path: an ordinal outside 0 to kPortCount-1 gives an empty
 * string, the USB ordinal takes the last /dev/ttyACM* node that exists, and any other ordinal
 * names a /dev/ttySn node, so ordinal 2 gives /dev/ttyS2.
 */
#include "platform/device_names.h"

#include <algorithm>
#include <vector>

#include <glob.h>

namespace kelt {

namespace {

// The printer's USB interface shows as a CDC modem.
constexpr const char* kUsbPattern = "/dev/ttyACM*";

} // namespace

std::string LastDeviceMatching(const std::string& pattern)
{
    glob_t found{};
    std::vector<std::string> paths;
    // A failed or empty glob leaves paths empty. The names are copied out first because globfree
    // releases gl_pathv.
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0)
        paths.assign(found.gl_pathv, found.gl_pathv + found.gl_pathc);
    ::globfree(&found);
    if (paths.empty())
        return {};
    // The greatest name under NaturalNameLess is taken when several nodes match.
    return *std::max_element(paths.begin(), paths.end(), NaturalNameLess);
}

std::string BuiltInDeviceForPort(int portOrdinal)
{
    if (portOrdinal < 0 || portOrdinal >= kPortCount)
        return {};
    if (portOrdinal == kUsbPortOrdinal)
        return LastDeviceMatching(kUsbPattern);
    return "/dev/ttyS" + std::to_string(portOrdinal);
}

} // namespace kelt
