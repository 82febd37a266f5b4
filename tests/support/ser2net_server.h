#pragma once
// The real ser2net, started by a test on 127.0.0.1 and a free port, bridging
// one device (the emulator's pseudo-terminal) as RFC 2217 or raw TCP, with or
// without TLS. Stopped, by its own process id, when the object goes.

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>

#include "test_certificates.h"

namespace kelt::testing {

class TSer2net {
public:
    enum class TKind { Rfc2217, Tcp };

    explicit TSer2net(std::string folder) : folder_(std::move(folder)) {}
    ~TSer2net();
    TSer2net(const TSer2net&) = delete;
    TSer2net& operator=(const TSer2net&) = delete;

    // The port is announced by DNS-SD under this name (ser2net's mdns
    // option), through the Avahi daemon of the system bus the test points
    // DBUS_SYSTEM_BUS_ADDRESS at. Before Start.
    void AnnounceAs(std::string name) { announceAs_ = std::move(name); }

    // certificates: TLS with a client certificate required.
    ::testing::AssertionResult Start(const std::string& device, TKind kind,
                                     const TTestCertificates* certificates = nullptr);
    // Gone at once, as a server whose machine dies.
    void Kill();
    void Stop();

    int Port() const { return port_; }
    // "rfc2217://127.0.0.1:<port>" and the like.
    std::string Address() const;

private:
    std::string folder_;
    pid_t pid_ = -1;
    int port_ = 0;
    TKind kind_ = TKind::Rfc2217;
    bool tls_ = false;
    std::string announceAs_;
};

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
int FreeLocalPort();
// Something listens on that port of 127.0.0.1, as the kernel's table shows
// (asking by a connection would take the server's one client place).
bool ListeningOnLoopback(int port);

} // namespace kelt::testing
