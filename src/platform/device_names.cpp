#include "device_names.h"

#include "user_store.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include <glob.h>

namespace kelt {

namespace {

constexpr const char* kDevicesSection = "Devices";
constexpr const char* kUsbPattern = "/dev/ttyACM*";

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// "ttyACM10" sorts after "ttyACM9": runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei])) ++ei;
            while (ej < b.size() && IsDigit(b[ej])) ++ej;
            // Leading zeros do not make a number larger.
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            int cmp = a.compare(si, ei - si, b, sj, ej - sj);
            if (cmp != 0)
                return cmp < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return a.size() - i < b.size() - j;
    return a < b;
}

std::string PortName(int portOrdinal)
{
    return portOrdinal == kUsbPortOrdinal ? "USB" : "Com" + std::to_string(portOrdinal + 1);
}

std::string EnvironmentName(int portOrdinal)
{
    return portOrdinal == kUsbPortOrdinal ? "KELT_DEVICE_USB"
                                          : "KELT_DEVICE_COM" + std::to_string(portOrdinal + 1);
}

std::string StoredPath(const TUserStore& store, const std::string& name)
{
    auto value = store.ReadString(kDevicesSection, name);
    return value ? *value : std::string();
}

} // namespace

std::string LastDeviceMatching(const std::string& pattern)
{
    glob_t found{};
    std::vector<std::string> paths;
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0)
        paths.assign(found.gl_pathv, found.gl_pathv + found.gl_pathc);
    ::globfree(&found);
    if (paths.empty())
        return {};
    return *std::max_element(paths.begin(), paths.end(), NaturalLess);
}

std::string DevicePathForPort(int portOrdinal, const TUserStore* store)
{
    if (portOrdinal < 0 || portOrdinal > kUsbPortOrdinal)
        return {};

    const char* fromEnvironment = std::getenv(EnvironmentName(portOrdinal).c_str());
    if (fromEnvironment && *fromEnvironment)
        return fromEnvironment;

    const std::string name = PortName(portOrdinal);
    std::string stored;
    if (store) {
        stored = StoredPath(*store, name);
    } else {
        TUserStore defaults;
        if (defaults.Load())
            stored = StoredPath(defaults, name);
    }
    if (!stored.empty())
        return stored;

    if (portOrdinal == kUsbPortOrdinal)
        return LastDeviceMatching(kUsbPattern);
    return "/dev/ttyS" + std::to_string(portOrdinal);
}

} // namespace kelt
