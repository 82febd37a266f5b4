#pragma once
// Maps the component's port numbers to device paths.

#include <array>
#include <string>

namespace kelt {

class TUserStore;

constexpr int kUsbPortOrdinal = 16;
constexpr int kPortCount = kUsbPortOrdinal + 1;
// The store's key that maps ports to devices: in the registry a key of the
// program's own under Software, as Windows programs keep theirs; in the
// settings file a section of that name.
#ifdef _WIN32
constexpr const char* kDevicesStoreKey = "Software\\ORVEX\\KELT\\Devices";
// Where earlier versions kept it, at the root of HKEY_CURRENT_USER: read
// while the new key does not exist.
constexpr const char* kLegacyDevicesStoreKey = "Devices";
#else
constexpr const char* kDevicesStoreKey = "Devices";
constexpr const char* kLegacyDevicesStoreKey = nullptr;
#endif

// Where a port's device comes from, the first that names one winning.
enum class TDeviceSource { Environment, Store, BuiltIn };

struct TPortDevice {
    std::string path;  // as mapped: a node, a by-id name or another link; empty when none
    TDeviceSource source = TDeviceSource::BuiltIn;
};

// Each port's device as the store maps it; empty: the built-in one.
using TDeviceMap = std::array<std::string, kPortCount>;

// Ordinals 0..15 are Com1..Com16, 16 is USB. The environment variable
// KELT_DEVICE_COM<n> / KELT_DEVICE_USB wins over the store's section "Devices",
// which wins over the built-in mapping. A link (a by-id name) is kept as it
// is: opening it reaches whatever device it names at that moment.
TPortDevice DeviceForPort(int portOrdinal, const TUserStore* store = nullptr);
// The same with the store's mapping of the port given (empty: none).
TPortDevice ResolvePortDevice(int portOrdinal, const std::string& stored);
// DeviceForPort's path. Without a store the user's settings file is read.
std::string DevicePathForPort(int portOrdinal, const TUserStore* store = nullptr);
// The built-in device of a port, whatever the store and the environment say.
std::string BuiltInDeviceForPort(int portOrdinal);

// "Com3", "USB": the port's value name in the store's section "Devices".
std::string PortValueName(int portOrdinal);
// "KELT_DEVICE_COM3", "KELT_DEVICE_USB".
std::string PortEnvironmentName(int portOrdinal);

// The store's own mapping of a port (empty when it has none).
std::string StoredDeviceForPort(const TUserStore& store, int portOrdinal);
// Maps a port to a device in the store (not saved yet); an empty path puts
// the port back to its built-in device. False for a path the store refuses.
bool SetStoredDeviceForPort(TUserStore& store, int portOrdinal, const std::string& path);

TDeviceMap StoredDeviceMap(const TUserStore& store);
// Every port's mapping at once; false (the store partly written) when one is refused.
bool SetStoredDeviceMap(TUserStore& store, const TDeviceMap& devices);

// The last path, in sorted order (numbers in names compared as numbers), that
// matches a glob pattern; empty when none does.
std::string LastDeviceMatching(const std::string& pattern);

// "ttyACM10" sorts after "ttyACM9": runs of digits compare by value.
bool NaturalNameLess(const std::string& a, const std::string& b);

} // namespace kelt
