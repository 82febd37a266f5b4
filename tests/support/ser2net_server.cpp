/*
 * Starts the ser2net program as a child process, using a configuration file written into the
 * test's folder. It then waits until the kernel's TCP table shows the child listening on the
 * chosen loopback port. Stop sends SIGTERM and falls back to Kill's SIGKILL after three seconds.
 * The destructor calls Stop, and both Stop and Kill reap the child.
 */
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

} // namespace

bool ListeningOnLoopback(int port)
{
    char wanted[32];
    // The table gives the local address and port in hexadecimal; for port 8080 the wanted text
    // ends in ":1F90". A row must also be in state 0A. Only /proc/net/tcp, the IPv4 table, is
    // read.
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

int FreeLocalPort()
{
    // Binding to port 0 lets the kernel pick a free port, which getsockname reports. The socket is
    // closed again before the function returns. Any failure returns 0, which Start treats as
    // having no port.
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
    // The config, log and pid files are all named by port, so several servers can share one
    // folder.
    const std::string config = folder_ + "/ser2net-" + std::to_string(port_) + ".yaml";
    {
        std::ofstream out(config);
        // The device is opened at 9600 baud, 8 data bits, no parity and 1 stop bit; "local"
        // ignores the modem-control lines.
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
        // A failed write of the config is reported before any process is started.
        if (!out)
            return ::testing::AssertionFailure() << "cannot write " << config;
    }
    const std::string log = folder_ + "/ser2net-" + std::to_string(port_) + ".log";
    const std::string pidFile = folder_ + "/ser2net-" + std::to_string(port_) + ".pid";
    pid_ = ::fork();
    if (pid_ < 0)
        return ::testing::AssertionFailure() << "fork failed";
    if (pid_ == 0) {
        // In the child, stdout and stderr go to the log, so a failed start can be quoted.
        // _exit(127) runs only if exec fails, and it skips the parent's destructors and atexit
        // handlers.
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
    // Checks the kernel table every 10 ms for up to five seconds. A child that has already exited
    // is reaped here and its log text is added to the failure.
    while (!ListeningOnLoopback(port_)) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is already reaped, so Stop and Kill will do nothing.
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
    // pid_ is -1 before Start, after a failed start and after a stop, so calling this again does
    // nothing.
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
    // Waits up to three seconds, in 5 ms steps, for the child to exit after SIGTERM, then kills it
    // through Kill.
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
