#include "ser2net_server.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelt::testing {

namespace {

using namespace std::chrono_literals;

bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// ser2net listens once its port shows in the kernel's table; asking by a
// connection would open the device behind it.
bool Listening(int port)
{
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local == wanted && state == "0A")
            return true;
    }
    return false;
}

} // namespace

int FreeLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

::testing::AssertionResult TTestCertificates::Make()
{
    const std::string f = folder_;
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    auto ca = [&](const std::string& name, const std::string& subject) {
        return Run("openssl req -x509" + ec + " -keyout " + f + "/" + name + ".key -out " + f + "/" + name +
                   ".pem -days 2 -subj '/CN=" + subject + "'");
    };
    auto signedBy = [&](const std::string& name, const std::string& subject, const std::string& extension) {
        std::ofstream(f + "/" + name + ".ext") << extension << "\n";
        return Run("openssl req -new" + ec + " -keyout " + f + "/" + name + ".key -out " + f + "/" + name +
                   ".csr -subj '/CN=" + subject + "'") &&
               Run("openssl x509 -req -in " + f + "/" + name + ".csr -CA " + f + "/ca.pem -CAkey " + f +
                   "/ca.key -CAcreateserial -days 2 -out " + f + "/" + name + ".pem -extfile " + f + "/" +
                   name + ".ext");
    };
    const std::string allowed = AuthDir() + "/tecnico/allowed_certs";
    if (!ca("ca", "Prueba CA") || !ca("other-ca", "Otra CA") ||
        !signedBy("server", "127.0.0.1", "subjectAltName=IP:127.0.0.1") ||
        !signedBy("client", "tecnico", "extendedKeyUsage=clientAuth") ||
        !Run("mkdir -p " + allowed) || !Run("cp " + Ca() + " " + allowed + "/") ||
        !Run("openssl rehash " + allowed))
        return ::testing::AssertionFailure() << "openssl could not make the test certificates in " << f;
    return ::testing::AssertionSuccess();
}

TSer2net::~TSer2net()
{
    Stop();
}

::testing::AssertionResult TSer2net::Start(const std::string& device, TKind kind,
                                           const TTestCertificates* certificates)
{
    kind_ = kind;
    tls_ = certificates != nullptr;
    port_ = FreeLocalPort();
    if (port_ == 0)
        return ::testing::AssertionFailure() << "no free port on 127.0.0.1";

    std::string accepter = kind == TKind::Rfc2217 ? "telnet(rfc2217)," : "";
    if (certificates)
        accepter += "ssl(key=" + certificates->ServerKey() + ",cert=" + certificates->ServerCert() +
                    ",CA=" + certificates->Ca() + ",clientauth),";
    accepter += "tcp,127.0.0.1," + std::to_string(port_);
    const std::string config = folder_ + "/ser2net-" + std::to_string(port_) + ".yaml";
    {
        std::ofstream out(config);
        out << "connection: &printer\n"
            << "  accepter: " << accepter << "\n"
            << "  connector: serialdev," << device << ",9600n81,local\n"
            << "  options:\n"
            << "    chardelay: false\n";
        if (certificates)
            out << "    authdir: " << certificates->AuthDir() << "\n";
        if (!announceAs_.empty())
            out << "    mdns: true\n"
                << "    mdns-name: \"" << announceAs_ << "\"\n";
        if (!out)
            return ::testing::AssertionFailure() << "cannot write " << config;
    }
    const std::string log = folder_ + "/ser2net-" + std::to_string(port_) + ".log";
    const std::string pidFile = folder_ + "/ser2net-" + std::to_string(port_) + ".pid";
    pid_ = ::fork();
    if (pid_ < 0)
        return ::testing::AssertionFailure() << "fork failed";
    if (pid_ == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        // -n: stays our child; -u: no UUCP lock files outside the test's folder.
        ::execlp("ser2net", "ser2net", "-n", "-u", "-c", config.c_str(), "-P", pidFile.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!Listening(port_)) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            std::ifstream text(log);
            std::stringstream said;
            said << text.rdbuf();
            return ::testing::AssertionFailure()
                   << "ser2net ended at start (is it installed? scripts/setup installs it): " << said.str();
        }
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "ser2net does not listen on 127.0.0.1:" << port_;
        std::this_thread::sleep_for(10ms);
    }
    return ::testing::AssertionSuccess();
}

void TSer2net::Kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void TSer2net::Stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
    Kill();
}

std::string TSer2net::Address() const
{
    const std::string scheme = kind_ == TKind::Rfc2217 ? (tls_ ? "rfc2217+tls" : "rfc2217") : (tls_ ? "tls" : "tcp");
    return scheme + "://127.0.0.1:" + std::to_string(port_);
}

} // namespace kelt::testing
