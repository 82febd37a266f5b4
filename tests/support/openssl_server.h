#pragma once
// The real `openssl s_server`, started by a test on 127.0.0.1 and a free port
// with a certificate of the test: the TLS server of the certificate cases.
// Stopped, by its own process id, when the object goes.

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>

namespace kelt::testing {

class TOpensslServer {
public:
    explicit TOpensslServer(std::string folder) : folder_(std::move(folder)) {}
    ~TOpensslServer();
    TOpensslServer(const TOpensslServer&) = delete;
    TOpensslServer& operator=(const TOpensslServer&) = delete;

    // clientCa: a client certificate is required and must come from it.
    ::testing::AssertionResult Start(const std::string& cert, const std::string& key,
                                     const std::string& clientCa = {});
    void Stop();

    int Port() const { return port_; }
    // "tls://<host>:<port>".
    std::string Address(const std::string& host = "127.0.0.1") const;

private:
    std::string folder_;
    pid_t pid_ = -1;
    int input_ = -1;  // its standard input, kept open while it runs
    int port_ = 0;
};

} // namespace kelt::testing
