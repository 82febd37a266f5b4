#pragma once
// Services announced on the local network by DNS-SD (multicast DNS): on Linux
// through the Avahi daemon's client library, the system's own resolver of
// such announcements. Looking is passive and bounded in time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelt {

struct TAnnouncedService {
    std::string name;           // the instance's name as announced: "Caja 1"
    std::string host;           // the announcing machine: "caja1.local"
    std::string address;        // its numeric address: "192.168.0.7", "fe80::1"
    uint16_t port = 0;
    std::string interfaceName;  // where it was heard: "eth0"
    // The TXT records in the order announced, "key=value" split at the first
    // "=" (a record without one has an empty value).
    std::vector<std::pair<std::string, std::string>> txt;

    // The value of a TXT key; empty when absent.
    std::string Txt(const std::string& key) const;
};

struct TServiceBrowse {
    bool done = false;          // false: the system's resolver could not be asked
    std::string error;          // why, in Spanish, with what to check
    std::vector<TAnnouncedService> services;  // by name, one per service
};

// Every service of the type ("_iostream._tcp") announced now, resolved to an
// address and its TXT records; returns when the resolver has told all it
// knows, within the limit, or as soon as stop says so (asked every few ms).
TServiceBrowse BrowseAnnouncedServices(const std::string& type, std::chrono::milliseconds limit,
                                       const std::function<bool()>& stop = {});

} // namespace kelt
