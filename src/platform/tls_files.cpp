/*
 * Reads and writes each port's TLS file paths in the user store, in a section named after the
 * port's value name. A path is stored as a string, and an empty path is deleted rather than
 * written, so a missing value reads back as the empty string that means the default. The map
 * functions loop over every port ordinal. TlsFilesForPort loads the user's settings file when no
 * store is given.
 */
#include "tls_files.h"

#include "device_names.h"
#include "user_store.h"

namespace kelt {

// One map entry per port ordinal, so the loops below can index it from 0 to kPortCount - 1.
static_assert(std::tuple_size_v<TTlsMap> == kPortCount);

namespace {

constexpr const char* kCa = "CA";
constexpr const char* kCertificate = "Certificate";
constexpr const char* kKey = "Key";

std::string SectionFor(int portOrdinal)
{
    const std::string name = PortValueName(portOrdinal);
    // An ordinal with no value name gets no section: its reads give empty files and its writes
    // fail.
    return name.empty() ? std::string() : "Tls\\" + name;
}

bool Put(TUserStore& store, const std::string& section, const char* name, const std::string& value)
{
    if (value.empty()) {
        store.DeleteValue(section, name);
        return true;
    }
    return store.WriteString(section, name, value);
}

} // namespace

TTlsFiles StoredTlsFilesForPort(const TUserStore& store, int portOrdinal)
{
    const std::string section = SectionFor(portOrdinal);
    if (section.empty())
        return {};
    auto read = [&](const char* name) { return store.ReadString(section, name).value_or(std::string()); };
    return {read(kCa), read(kCertificate), read(kKey)};
}

bool SetStoredTlsFilesForPort(TUserStore& store, int portOrdinal, const TTlsFiles& files)
{
    const std::string section = SectionFor(portOrdinal);
    if (section.empty())
        return false;
    // All three are tried even after one fails, and the result is false if any of them failed.
    bool all = Put(store, section, kCa, files.caFile);
    all = Put(store, section, kCertificate, files.certFile) && all;
    return Put(store, section, kKey, files.keyFile) && all;
}

TTlsMap StoredTlsMap(const TUserStore& store)
{
    TTlsMap files;
    for (int n = 0; n < kPortCount; ++n)
        files[n] = StoredTlsFilesForPort(store, n);
    return files;
}

bool SetStoredTlsMap(TUserStore& store, const TTlsMap& files)
{
    bool all = true;
    for (int n = 0; n < kPortCount; ++n)
        all = SetStoredTlsFilesForPort(store, n, files[n]) && all;
    return all;
}

TTlsFiles TlsFilesForPort(int portOrdinal, const TUserStore* store)
{
    if (store)
        return StoredTlsFilesForPort(*store, portOrdinal);
    TUserStore defaults;
    // A file that exists but cannot be read gives empty files, as when none are set.
    if (!defaults.Load())
        return {};
    return StoredTlsFilesForPort(defaults, portOrdinal);
}

} // namespace kelt
