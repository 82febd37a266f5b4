#pragma once
// The files a TLS port needs: the CA that signed the server's certificate,
// and the technician's own certificate and key. Only paths are kept; the
// key itself never leaves its file.

#include <array>
#include <string>

namespace kelt {

class TUserStore;

struct TTlsFiles {
    std::string caFile;    // empty: the system's trusted CAs
    std::string certFile;  // empty: no client certificate
    std::string keyFile;   // empty: the key is in certFile

    bool operator==(const TTlsFiles&) const = default;
};

// Each port's files, by port ordinal.
using TTlsMap = std::array<TTlsFiles, 17>;

// The store's files for a port (section "Tls\Com3" and so on).
TTlsFiles StoredTlsFilesForPort(const TUserStore& store, int portOrdinal);
// Written to the store, not saved yet; empty values are removed. False for a
// value the store refuses.
bool SetStoredTlsFilesForPort(TUserStore& store, int portOrdinal, const TTlsFiles& files);
TTlsMap StoredTlsMap(const TUserStore& store);
// Every port's files at once; false when one is refused.
bool SetStoredTlsMap(TUserStore& store, const TTlsMap& files);
// The files for a port from the user's store. Without a store the user's
// settings file is read.
TTlsFiles TlsFilesForPort(int portOrdinal, const TUserStore* store = nullptr);

} // namespace kelt
