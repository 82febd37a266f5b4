#pragma once
// A server's name or address turned into the addresses to try, within a
// deadline: a resolver that does not answer must not hold the caller.

#include <chrono>
#include <memory>
#include <string>

#include <netdb.h>

namespace kelt {

class TAbortSignal;

struct TAddrInfoFree {
    void operator()(addrinfo* info) const { ::freeaddrinfo(info); }
};
using TAddrInfoPtr = std::unique_ptr<addrinfo, TAddrInfoFree>;

struct TNameLookup {
    enum class TOutcome { Found, NoSuchName, NoAnswer, Aborted };
    TOutcome outcome = TOutcome::NoSuchName;
    TAddrInfoPtr addresses;  // when Found
};

// Stream addresses for host (a name or a numeric address) and port.
TNameLookup LookUpName(const std::string& host, const std::string& port,
                       std::chrono::steady_clock::time_point deadline, const TAbortSignal& abort);

} // namespace kelt
