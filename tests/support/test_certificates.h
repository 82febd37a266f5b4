#pragma once
// Certificates made with openssl at test time in a folder of the test, never
// kept: a CA, a server certificate for 127.0.0.1 and a client certificate
// signed by it, another CA that signed none of them, and on demand server
// certificates for other names and dates and keys that cannot serve.

#include <gtest/gtest.h>

#include <string>

namespace kelt::testing {

class TTestCertificates {
public:
    explicit TTestCertificates(std::string folder) : folder_(std::move(folder)) {}
    ::testing::AssertionResult Make();

    std::string Ca() const { return folder_ + "/ca.pem"; }
    std::string OtherCa() const { return folder_ + "/other-ca.pem"; }
    std::string ServerCert() const { return folder_ + "/server.pem"; }
    std::string ServerKey() const { return folder_ + "/server.key"; }
    std::string ClientCert() const { return folder_ + "/client.pem"; }
    std::string ClientKey() const { return folder_ + "/client.key"; }
    // ser2net looks for the CA of a client's certificate under
    // <authdir>/<the certificate's common name>/allowed_certs.
    std::string AuthDir() const { return folder_ + "/auth"; }

    // A server certificate (name.pem, name.key) signed by the CA, or by the
    // other CA, naming subjectAltName (such as "DNS:localhost" or
    // "IP:127.0.0.1"), valid from fromDays to toDays away from now.
    ::testing::AssertionResult MakeServer(const std::string& name, const std::string& subjectAltName,
                                          int fromDays = -1, int toDays = 2, bool byOtherCa = false);
    std::string Cert(const std::string& name) const { return folder_ + "/" + name + ".pem"; }
    std::string Key(const std::string& name) const { return folder_ + "/" + name + ".key"; }

    // The client's key behind a passphrase (client-locked.key).
    ::testing::AssertionResult MakeLockedClientKey();
    std::string LockedClientKey() const { return folder_ + "/client-locked.key"; }

private:
    std::string folder_;
};

} // namespace kelt::testing
