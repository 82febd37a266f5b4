/*
 * Resolves each port ordinal to a device path and reads and writes the per-port values kept in the
 * user store. A port's path is taken from its environment variable if set and non-empty, else from
 * the store, else from the built-in mapping. Every entry point answers an ordinal outside
 * 0..kPortCount-1 with an empty string, an empty result or false. NaturalNameLess orders names so
 * that runs of digits compare by value.
 */
#include "device_names.h"

#include "user_store.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kelt {

namespace {

constexpr const char* kDevicesSection = kDevicesStoreKey;

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool ValidOrdinal(int portOrdinal)
{
    return portOrdinal >= 0 && portOrdinal < kPortCount;
}

} // namespace

// Walks both names together; at digit runs in both it compares the values, elsewhere single bytes
// as unsigned.
bool NaturalNameLess(const std::string& a, const std::string& b)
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
            // A longer run without leading zeros is the larger number: "ttyACM10" against
            // "ttyACM9" compares 2 digits with 1, so 9 sorts first.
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
    // Names equal by value, such as "a007" and "a7", fall back to a plain comparison so the order
    // stays strict: "a007" sorts first since '0' < '7'.
    return a < b;
}

std::string PortValueName(int portOrdinal)
{
    if (!ValidOrdinal(portOrdinal))
        return {};
    // Ordinal 2 gives "Com3"; ordinal 16 gives "USB".
    return portOrdinal == kUsbPortOrdinal ? "USB" : "Com" + std::to_string(portOrdinal + 1);
}

std::string PortEnvironmentName(int portOrdinal)
{
    if (!ValidOrdinal(portOrdinal))
        return {};
    return portOrdinal == kUsbPortOrdinal ? "KELT_DEVICE_USB"
                                          : "KELT_DEVICE_COM" + std::to_string(portOrdinal + 1);
}

std::string StoredDeviceForPort(const TUserStore& store, int portOrdinal)
{
    if (!ValidOrdinal(portOrdinal))
        return {};
    const char* key = kDevicesSection;
    // The legacy key is read only while the new one is missing; writes below always go to the new
    // key.
    if (kLegacyDevicesStoreKey && !store.KeyExists(kDevicesSection))
        key = kLegacyDevicesStoreKey;
    auto value = store.ReadString(key, PortValueName(portOrdinal));
    return value ? *value : std::string();
}

bool SetStoredDeviceForPort(TUserStore& store, int portOrdinal, const std::string& path)
{
    if (!ValidOrdinal(portOrdinal))
        return false;
    // Deleting the value returns the port to its built-in device; the deletion's outcome is not
    // checked, so this always returns true.
    if (path.empty()) {
        store.DeleteValue(kDevicesSection, PortValueName(portOrdinal));
        return true;
    }
    return store.WriteString(kDevicesSection, PortValueName(portOrdinal), path);
}

TPortDevice ResolvePortDevice(int portOrdinal, const std::string& stored)
{
    if (!ValidOrdinal(portOrdinal))
        return {};
    const char* fromEnvironment = std::getenv(PortEnvironmentName(portOrdinal).c_str());
    // A variable that is set but empty counts as unset and falls through to the store.
    if (fromEnvironment && *fromEnvironment)
        return {fromEnvironment, TDeviceSource::Environment};
    if (!stored.empty())
        return {stored, TDeviceSource::Store};
    return {BuiltInDeviceForPort(portOrdinal), TDeviceSource::BuiltIn};
}

TPortDevice DeviceForPort(int portOrdinal, const TUserStore* store)
{
    if (!ValidOrdinal(portOrdinal))
        return {};
    std::string stored;
    if (store) {
        stored = StoredDeviceForPort(*store, portOrdinal);
    } else {
        // Without a store a fresh one is loaded; if loading fails, stored stays empty and the port
        // resolves from the environment or its built-in device.
        TUserStore defaults;
        if (defaults.Load())
            stored = StoredDeviceForPort(defaults, portOrdinal);
    }
    return ResolvePortDevice(portOrdinal, stored);
}

TDeviceMap StoredDeviceMap(const TUserStore& store)
{
    TDeviceMap devices;
    for (int n = 0; n < kPortCount; ++n)
        devices[n] = StoredDeviceForPort(store, n);
    return devices;
}

bool SetStoredDeviceMap(TUserStore& store, const TDeviceMap& devices)
{
    bool all = true;
    for (int n = 0; n < kPortCount; ++n)
        all = SetStoredDeviceForPort(store, n, devices[n]) && all;
    return all;
}

std::string DevicePathForPort(int portOrdinal, const TUserStore* store)
{
    return DeviceForPort(portOrdinal, store).path;
}

} // namespace kelt
