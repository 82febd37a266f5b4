/*
 * Drives the openssl command line through std::system to write a test's keys and certificates into
 * its folder. Make builds two self-signed P-256 CAs, a server certificate and a client certificate
 * signed by the first CA, and the allowed-certificates folder. MakeServer issues further server
 * certificates with chosen dates through openssl ca and a config written for each name.
 * MakeLockedClientKey encrypts the client key made by Make, so Make must run first. A step's
 * output is thrown away, and a failure shows only as a non-zero exit status, which becomes an
 * AssertionFailure naming the folder.
 */
#include "test_certificates.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace kelt::testing {

namespace {

// True only when the shell command exits with status 0; its stdout and stderr go to /dev/null, so
// a failure gives no detail.
bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// openssl ca's date form, in UTC.
std::string DaysFromNow(int days)
{
    // Example: days = -1 gives the moment 86400 seconds before now, printed in UTC as
    // YYYYMMDDHHMMSSZ, the form that -startdate and -enddate take.
    const std::time_t when = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &utc);
    return text;
}

// Appended to each openssl req: a new prime256v1 EC key, written unencrypted (-nodes).
const char* const kEc = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

} // namespace

::testing::AssertionResult TTestCertificates::Make()
{
    const std::string f = folder_;
    auto ca = [&](const std::string& name, const std::string& subject) {
        return Run(std::string("openssl req -x509") + kEc + " -keyout " + f + "/" + name + ".key -out " + f + "/" +
                   name + ".pem -days 2 -subj '/CN=" + subject + "'");
    };
    auto signedBy = [&](const std::string& name, const std::string& subject, const std::string& extension) {
        // The extension file must exist before signing, because openssl x509 reads it through
        // -extfile.
        std::ofstream(f + "/" + name + ".ext") << extension << "\n";
        return Run(std::string("openssl req -new") + kEc + " -keyout " + f + "/" + name + ".key -out " + f + "/" +
                   name + ".csr -subj '/CN=" + subject + "'") &&
               Run("openssl x509 -req -in " + f + "/" + name + ".csr -CA " + f + "/ca.pem -CAkey " + f +
                   "/ca.key -CAcreateserial -days 2 -out " + f + "/" + name + ".pem -extfile " + f + "/" + name +
                   ".ext");
    };
    const std::string allowed = AuthDir() + "/tecnico/allowed_certs";
    // Order matters: the CA must exist before anything is signed by it, and the rehash must follow
    // the copy so that the CA can be found under its hash name. The || chain stops at the first
    // failing step.
    if (!ca("ca", "Prueba CA") || !ca("other-ca", "Otra CA") ||
        !signedBy("server", "127.0.0.1", "subjectAltName=IP:127.0.0.1") ||
        !signedBy("client", "tecnico", "extendedKeyUsage=clientAuth") || !Run("mkdir -p " + allowed) ||
        !Run("cp " + Ca() + " " + allowed + "/") || !Run("openssl rehash " + allowed))
        return ::testing::AssertionFailure() << "openssl could not make the test certificates in " << f;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TTestCertificates::MakeServer(const std::string& name, const std::string& subjectAltName,
                                                         int fromDays, int toDays, bool byOtherCa)
{
    // openssl ca, unlike openssl x509, sets any validity, past and future.
    const std::string f = folder_;
    const std::string issuer = byOtherCa ? "other-ca" : "ca";
    const std::string config = f + "/" + name + ".cnf";
    {
        std::ofstream out(config);
        out << "[ca]\ndefault_ca = test\n"
            << "[test]\ndatabase = " << f << "/" << name << ".index\nnew_certs_dir = " << f
            << "\nserial = " << f << "/" << name << ".serial\ndefault_md = sha256\npolicy = any\n"
            << "unique_subject = no\nx509_extensions = server\n"
            << "[any]\ncommonName = supplied\n"
            << "[server]\nsubjectAltName = " << subjectAltName << "\nextendedKeyUsage = serverAuth\n";
    }
    // openssl ca needs an existing, empty index database and a serial file to start from; each
    // name gets its own pair.
    std::ofstream(f + "/" + name + ".index").close();
    std::ofstream(f + "/" + name + ".serial") << "01\n";
    if (!Run(std::string("openssl req -new") + kEc + " -keyout " + Key(name) + " -out " + f + "/" + name +
             ".csr -subj '/CN=" + name + "'") ||
        !Run("openssl ca -batch -notext -config " + config + " -cert " + f + "/" + issuer + ".pem -keyfile " + f +
             "/" + issuer + ".key -in " + f + "/" + name + ".csr -out " + Cert(name) + " -startdate " +
             DaysFromNow(fromDays) + " -enddate " + DaysFromNow(toDays)))
        return ::testing::AssertionFailure() << "openssl could not make the certificate " << name << " in " << f;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TTestCertificates::MakeLockedClientKey()
{
    if (!Run("openssl pkey -in " + ClientKey() + " -aes256 -passout pass:secreto -out " + LockedClientKey()))
        return ::testing::AssertionFailure() << "openssl could not lock the client's key";
    return ::testing::AssertionSuccess();
}

} // namespace kelt::testing
