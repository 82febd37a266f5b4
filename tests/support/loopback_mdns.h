#pragma once
// DNS-SD with the real daemons, on loopback only: a private system bus
// (dbus-daemon), the Avahi daemon on it allowed the interface lo alone, and
// DBUS_SYSTEM_BUS_ADDRESS pointed at that bus for this process and the
// programs it starts (ser2net announces through it, the platform layer
// browses through it). Nothing is ever announced on another interface.
//
// The Avahi daemon runs as root only; where it cannot, Start says why and
// the test skips.

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>

namespace kelt::testing {

class TLoopbackMdns {
public:
    explicit TLoopbackMdns(std::string folder) : folder_(std::move(folder)) {}
    ~TLoopbackMdns();
    TLoopbackMdns(const TLoopbackMdns&) = delete;
    TLoopbackMdns& operator=(const TLoopbackMdns&) = delete;

    // Empty when both daemons run; else why they could not (skip reason).
    std::string Start();
    void Stop();

private:
    std::string folder_;
    pid_t bus_ = -1;
    pid_t avahi_ = -1;
    std::string oldAddress_;
    bool hadAddress_ = false;
    bool addressSet_ = false;
};

} // namespace kelt::testing
