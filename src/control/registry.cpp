// The link settings in the per-user store: three integers under RegistryKey.

#include "control/custom_control.h"

#include <optional>

#include "platform/device_names.h"

namespace kelt {

namespace {

constexpr const char* kComValue = "Com";
constexpr const char* kBaudRateValue = "BaudRate";
constexpr const char* kProtocolValue = "Protocol";

// A value that is missing or not an integer reads like one out of range.
std::optional<int> ReadValue(const TUserStore& store, const std::string& key, const char* name)
{
    int value = 0;
    if (store.ReadInteger(key, name, value) != TStoreRead::Ok)
        return std::nullopt;
    return value;
}

TCommPort CommPortFromStore(std::optional<int> value)
{
    // A value that is missing or outside Com1..USB falls back to Com1, so a stored port always
    // maps to a known enumerator.
    if (value && *value >= Com1 && *value <= USB)
        return static_cast<TCommPort>(*value);
    return Com1;
}

TBaudRate BaudRateFromStore(std::optional<int> value)
{
    // A value that is missing or outside br1200..br115200 falls back to br9600.
    if (value && *value >= br1200 && *value <= br115200)
        return static_cast<TBaudRate>(*value);
    return br9600;
}

TProtocolType ProtocolFromStore(std::optional<int> value)
{
    // Only a stored 0 selects the compatible protocol; a missing value, 1, or any other number
    // gives the extended one.
    return value && *value == 0 ? protocol_Compatible : protocol_Extended;
}

void WriteSettings(TUserStore& store, const std::string& key, TCommPort port, TBaudRate baud,
                   TProtocolType protocol)
{
    store.WriteInteger(key, kComValue, port);
    store.WriteInteger(key, kBaudRateValue, baud);
    // The protocol is stored as 0 or 1, the two values ProtocolFromStore tells apart.
    store.WriteInteger(key, kProtocolValue, protocol == protocol_Compatible ? 0 : 1);
}

} // namespace

void TFPCustomControl::ReadRegistry()
{
    TUserStore store(storePath_);
    // A file that cannot be read is never rewritten: what it holds stays.
    const bool loaded = store.Load();
    // A missing key is first filled with the current member values, so the reads below return them
    // unchanged. If CreateKey fails, the reads fall back to Com1, br9600 and extended.
    if (loaded && !store.KeyExists(registryKey_) && store.CreateKey(registryKey_)) {
        WriteSettings(store, registryKey_, commPort_, baudRate_, protocol_);
        store.Save();
    }
    commPort_ = CommPortFromStore(ReadValue(store, registryKey_, kComValue));
    baudRate_ = BaudRateFromStore(ReadValue(store, registryKey_, kBaudRateValue));
    protocol_ = ProtocolFromStore(ReadValue(store, registryKey_, kProtocolValue));
}

void TFPCustomControl::SaveRegistry()
{
    TUserStore store(storePath_);
    // Settings are written only into a key that already exists; ReadRegistry is what creates it.
    if (!store.Load() || !store.KeyExists(registryKey_))
        return;
    WriteSettings(store, registryKey_, commPort_, baudRate_, protocol_);
    store.Save();
}

TDeviceMap TFPCustomControl::ReadDeviceMap() const
{
    TUserStore store(storePath_);
    // An unreadable store yields an empty map rather than an error.
    if (!store.Load())
        return {};
    return StoredDeviceMap(store);
}

TTlsMap TFPCustomControl::ReadTlsMap() const
{
    TUserStore store(storePath_);
    if (!store.Load())
        return {};
    return StoredTlsMap(store);
}

void TFPCustomControl::SaveTlsMap(const TTlsMap& files)
{
    TUserStore store(storePath_);
    // An unchanged map returns early, so the file is saved only when its contents would actually
    // change.
    if (!store.Load() || StoredTlsMap(store) == files)
        return;
    SetStoredTlsMap(store, files);
    store.Save();
}

void TFPCustomControl::SaveDeviceMap(const TDeviceMap& devices)
{
    TUserStore store(storePath_);
    // A file that cannot be read is never rewritten: what it holds stays.
    if (!store.Load() || StoredDeviceMap(store) == devices)
        return;
    SetStoredDeviceMap(store, devices);
    store.Save();
}

} // namespace kelt
