/*
 * Runs a private dbus-daemon and an avahi-daemon as child processes, each logging stdout and
 * stderr to a file in folder_, and points DBUS_SYSTEM_BUS_ADDRESS at that bus. Start writes both
 * configurations, spawns the bus, waits for its socket, sets the variable, then starts avahi
 * through sh and waits for its startup line in the log. On any failure it stops whatever it
 * started and returns the reason with the log text. Stop, also run by the destructor, ends avahi
 * before the bus, and restores the variable only if Start set it. The pid fields become -1 once a
 * child is reaped.
 */
#include "loopback_mdns.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelt::testing {

namespace {

using namespace std::chrono_literals;

std::string FileText(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so polling a log the child has not
    // created yet simply finds nothing.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

pid_t Spawn(const std::string& log, const char* const* argv)
{
    const pid_t pid = ::fork();
    // Both the parent and a failed fork (-1) return here; only the child goes on to redirect its
    // output into the truncated log and exec.
    if (pid != 0)
        return pid;
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
    }
    ::execvp(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
}

// Reaps without blocking and sets pid to -1 once reaped, so no later call waits on that number
// again; a pid of -1 (never spawned, or fork failed) counts as ended.
bool Ended(pid_t& pid)
{
    if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == pid)
        pid = -1;
    return pid <= 0;
}

void End(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // SIGTERM gets 3 s, polled every 5 ms; a child still alive then is killed and waited for, so
    // pid is at most 0 on return.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!Ended(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// Waits until the log says text, or the program ends, or the time is up.
bool WaitForLog(const std::string& log, const std::string& text, pid_t& pid)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // The log is read before the exit status, so a line written just before the program ended
        // still counts as found.
        if (FileText(log).find(text) != std::string::npos)
            return true;
        if (Ended(pid))
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

} // namespace

TLoopbackMdns::~TLoopbackMdns()
{
    Stop();
}

std::string TLoopbackMdns::Start()
{
    // A failure text here is a skip reason, not an error.
    if (::geteuid() != 0)
        return "avahi-daemon runs as root only";
    if (std::system("command -v avahi-daemon >/dev/null && command -v dbus-daemon >/dev/null") != 0)
        return "avahi-daemon or dbus-daemon is not installed (scripts/setup installs them)";

    // The socket file's appearance is what tells the loop below that the bus is ready.
    const std::string socket = folder_ + "/system_bus_socket";
    const std::string busConfig = folder_ + "/bus.conf";
    std::ofstream(busConfig)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>system</type>\n"
           "  <listen>unix:path=" << socket << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <allow own=\"*\"/>\n"
           "    <allow send_type=\"method_call\"/>\n"
           "    <allow send_type=\"signal\"/>\n"
           "    <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
           "    <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
           "    <allow receive_type=\"method_call\"/>\n"
           "    <allow receive_type=\"method_return\"/>\n"
           "    <allow receive_type=\"error\"/>\n"
           "    <allow receive_type=\"signal\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
    // Loopback only, IPv4 only, nothing of this machine's own published.
    const std::string avahiConfig = folder_ + "/avahi-daemon.conf";
    std::ofstream(avahiConfig) << "[server]\n"
                                  "use-ipv4=yes\n"
                                  "use-ipv6=no\n"
                                  "allow-interfaces=lo\n"
                                  "enable-dbus=yes\n"
                                  "ratelimit-interval-usec=1000000\n"
                                  "ratelimit-burst=1000\n"
                                  "[wide-area]\n"
                                  "enable-wide-area=no\n"
                                  "[publish]\n"
                                  "publish-hinfo=no\n"
                                  "publish-workstation=no\n"
                                  "[reflector]\n"
                                  "[rlimits]\n";

    const std::string busLog = folder_ + "/dbus.log";
    const char* busArgs[] = {"dbus-daemon", "--nofork", "--nopidfile", nullptr, nullptr};
    const std::string configArg = "--config-file=" + busConfig;
    // Slot 3 is filled from configArg, which outlives Spawn; slot 4 stays null to end argv.
    busArgs[3] = configArg.c_str();
    bus_ = Spawn(busLog, busArgs);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    struct stat st{};
    while (::stat(socket.c_str(), &st) != 0) {
        if (Ended(bus_) || std::chrono::steady_clock::now() > deadline) {
            Stop();
            return "dbus-daemon did not start: " + FileText(busLog);
        }
        std::this_thread::sleep_for(10ms);
    }
    // The old value or its absence is kept, and addressSet_ tells Stop that there is something to
    // restore.
    const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    hadAddress_ = old != nullptr;
    oldAddress_ = old ? old : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    addressSet_ = true;

    // The daemon keeps its pid file and socket in /run/avahi-daemon: in a
    // mount namespace of its own it sees an empty one there, so a system
    // daemon (if any) and this one never meet. Where namespaces are not
    // allowed it runs as it is.
    const std::string avahiLog = folder_ + "/avahi.log";
    // Inside sh -c, "$0" is the first argument after the script, here avahiConfig; it is handed on
    // again as $0 of the inner sh.
    const std::string script =
        "mkdir -p /run/avahi-daemon; "
        "if unshare -m true 2>/dev/null; then "
        "exec unshare -m sh -c 'mount -t tmpfs tmpfs /run/avahi-daemon && exec avahi-daemon -f \"$0\" "
        "--no-drop-root --no-chroot --no-rlimits --no-proc-title' \"$0\"; "
        "else exec avahi-daemon -f \"$0\" --no-drop-root --no-chroot --no-rlimits --no-proc-title; fi";
    const char* avahiArgs[] = {"sh", "-c", script.c_str(), avahiConfig.c_str(), nullptr};
    avahi_ = Spawn(avahiLog, avahiArgs);
    if (!WaitForLog(avahiLog, "Server startup complete", avahi_)) {
        // The log is read before Stop, and the reason returned carries it.
        const std::string said = FileText(avahiLog);
        Stop();
        return "avahi-daemon did not start: " + said;
    }
    return {};
}

void TLoopbackMdns::Stop()
{
    // Avahi is ended before the bus it is connected to.
    End(avahi_);
    End(bus_);
    // A second Stop, or a failure before the variable was set, leaves the environment alone.
    if (!addressSet_)
        return;
    if (hadAddress_)
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", oldAddress_.c_str(), 1);
    else
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    addressSet_ = false;
}

} // namespace kelt::testing
