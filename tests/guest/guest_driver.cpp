// Runs inside the test guest, on the kernel's own 8250 and FTDI drivers: the
// cases of every line at once, each reported on a line of the console, and
// requests to the host (pull the USB adapter out, plug it back, look at the
// emulator's line) on lines of their own. The host, tests/guest/run_stage.py,
// holds the other half of the contract:
//
//   KELT-CASE <name> ok <ms> [detail]       a case passed
//   KELT-CASE <name> FAIL <ms> <why>        a case failed
//   KELT-HOST unplug <usb-id> <delay-ms>    device_del the adapter after a delay
//   KELT-HOST plug <usb-id>                 device_add it back
//   KELT-HOST speed <line> <bit/s>          the emulator's line must run at that speed now
//   KELT-HOST paper <line> <text>=<n>|...   the emulator's paper must hold each text on n lines
//   KELT-END <failures>
//
// The lines: /dev/ttyS1 and the adapter with serial number KELT1200 reach an
// emulator at 1200 bit/s, /dev/ttyS2 and KELT115200 one at 115200, both with
// DSR on and the speed not carried; /dev/ttyS3 and KELTSPEED reach an
// emulator at 9600 on its own pseudo-terminal, which carries the speed and
// has no DSR.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "control/mirra_host_control.h"
#include "link/frame_format.h"
#include "platform/device_watcher.h"
#include "platform/serial_device.h"
#include "platform/wire_time.h"

extern char** environ;

namespace kelt {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::mutex gOutput;
std::atomic<int> gFailures{0};
std::string gCli = "/bin/kelt-cli";
std::string gLogo = "/tmp/logo.bmp";

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void Say(const std::string& line)
{
    std::lock_guard lock(gOutput);
    std::string text = line + "\n";
    (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

// One case: its body returns an empty text when it passed, else why not.
void Case(const std::string& name, const std::function<std::string(std::string& detail)>& body)
{
    const auto start = Clock::now();
    std::string detail;
    std::string why;
    try {
        why = body(detail);
    } catch (const std::exception& e) {
        why = std::string("exception: ") + e.what();
    }
    const std::string ms = std::to_string(MsSince(start));
    if (why.empty()) {
        Say("KELT-CASE " + name + " ok " + ms + (detail.empty() ? "" : " " + detail));
    } else {
        ++gFailures;
        Say("KELT-CASE " + name + " FAIL " + ms + " " + why);
    }
}

// ---- kelt-cli as a process of its own ----

struct TRun {
    int exitCode = -1;
    bool hung = false;
    long long ms = 0;
    Clock::time_point ended;
    std::string out;
    std::string err;
};

// Runs kelt-cli with its own settings folder; one that outlives limitMs is killed: a hang.
TRun RunCli(const std::vector<std::string>& args, const std::string& config, int limitMs)
{
    TRun run;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<std::string> argv = {gCli};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    std::string home = "XDG_CONFIG_HOME=" + config;
    std::vector<char*> env = {home.data(), const_cast<char*>("LANG=C.UTF-8"), nullptr};
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, gCli.c_str(), &actions, nullptr, raw.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        run.err = "posix_spawn failed";
        return run;
    }
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const long long left = limitMs - MsSince(start);
        if (left <= 0) {
            run.hung = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left)) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0)
            ::close(p.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.ended = Clock::now();
    run.ms = MsSince(start);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::string Shown(const TRun& run)
{
    std::string text = "exit " + std::to_string(run.exitCode) + (run.hung ? " (hung, killed)" : "") + " after " +
                       std::to_string(run.ms) + " ms; stderr: " + run.err;
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string ExpectDone(const TRun& run)
{
    return run.exitCode == 0 ? std::string() : Shown(run);
}

// ---- the lines ----

struct TLine {
    std::string name;    // as the host knows it: uart1200, usb115200, ...
    std::string device;  // what the technician would give: the node, or the adapter's stable name
    int baud;            // the emulator's speed
};

// The adapter's stable name, by the serial number QEMU gave it.
std::string ById(const std::string& serial, int waitMs = 20000)
{
    const auto start = Clock::now();
    for (;;) {
        std::error_code ec;
        for (fs::directory_iterator it("/dev/serial/by-id", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.find("_" + serial + "-") != std::string::npos)
                return it->path().string();
        }
        if (MsSince(start) > waitMs)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string Config(const TLine& line)
{
    const std::string folder = "/tmp/config-" + line.name;
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> Port(const TLine& line, int baud)
{
    return {"--port", line.device, "--baud", std::to_string(baud), "--json"};
}

std::vector<std::string> With(std::vector<std::string> args, std::initializer_list<std::string> more)
{
    args.insert(args.end(), more);
    return args;
}

speed_t SpeedCode(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 9600: return B9600;
    case 115200: return B115200;
    default: return B0;
    }
}

// The speed the driver keeps for the device, read on a descriptor of our own.
std::optional<speed_t> DriverSpeed(const std::string& device)
{
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    termios t{};
    const bool read = ::tcgetattr(fd, &t) == 0;
    ::close(fd);
    if (!read)
        return std::nullopt;
    return cfgetospeed(&t);
}

// A 1-bit bitmap of 576 x 32 dots: three pieces of the upload.
void WriteLogo(const std::string& path)
{
    const int width = 576, height = 32, row = width / 8;
    const uint32_t pixels = static_cast<uint32_t>(row * height);
    const uint32_t offset = 14 + 40 + 8;
    std::string file;
    auto u16 = [&](uint16_t v) { file.push_back(static_cast<char>(v & 0xFF)); file.push_back(static_cast<char>(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(static_cast<uint16_t>(v & 0xFFFF)); u16(static_cast<uint16_t>(v >> 16)); };
    file += "BM";
    u32(offset + pixels);
    u32(0);
    u32(offset);
    u32(40);
    u32(width);
    u32(height);
    u16(1);
    u16(1);
    u32(0);
    u32(pixels);
    u32(2835);
    u32(2835);
    u32(2);
    u32(0);
    u32(0x00000000);  // black
    u32(0x00FFFFFF);  // white
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < row; ++x)
            file.push_back(static_cast<char>(((x + y) % 3) == 0 ? 0x0F : 0xF0));
    std::ofstream(path, std::ios::binary) << file;
}

// The modem lines as the driver reads them for the component: whether DSR
// is on, and what one read costs (on an FTDI adapter, a request to the chip
// across USB; on a UART, a register).
std::string ModemLinesRead(const std::string& device, bool dsrExpected, std::string& detail)
{
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "cannot open " + device;
    constexpr int kReads = 50;
    int lines = 0;
    const auto start = Clock::now();
    bool read = true;
    for (int i = 0; i < kReads && read; ++i)
        read = ::ioctl(fd, TIOCMGET, &lines) == 0;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() / kReads;
    ::close(fd);
    if (!read)
        return "the driver reports no modem lines";
    const bool dsr = (lines & TIOCM_DSR) != 0;
    detail = std::string("DSR ") + (dsr ? "on" : "off") + ", " + std::to_string(us) + " us a read";
    if (dsr != dsrExpected)
        return std::string("DSR is ") + (dsr ? "on" : "off") + " on " + device;
    return {};
}

// Documents, logo and the speed read back on a line whose DSR is on.
void DocumentCases(const TLine& line)
{
    const std::string config = Config(line);
    const std::string prefix = line.name + "-";
    Case(prefix + "status", [&](std::string& detail) {
        const TRun run = RunCli(With(Port(line, line.baud), {"status"}), config, 20000);
        detail = std::to_string(run.ms) + "ms";
        return ExpectDone(run);
    });
    Case(prefix + "speed-read-back", [&](std::string& detail) {
        TSerialDevice device;
        if (device.Open(line.device, true, line.baud) != TDeviceOpenResult::Ok)
            return std::string("the component could not open ") + line.device;
        const std::optional<speed_t> speed = DriverSpeed(line.device);
        device.Close();
        if (!speed)
            return std::string("the driver's settings cannot be read");
        detail = "driver at code " + std::to_string(*speed);
        return *speed == SpeedCode(line.baud) ? std::string()
                                              : "the driver runs at code " + std::to_string(*speed) + ", not " +
                                                    std::to_string(SpeedCode(line.baud));
    });
    Case(prefix + "modem-lines", [&](std::string& detail) { return ModemLinesRead(line.device, true, detail); });
    Case(prefix + "ticket", [&](std::string&) {
        return ExpectDone(RunCli(With(Port(line, line.baud), {"sample", "ticket"}), config, 60000));
    });
    Case(prefix + "pagare", [&](std::string&) {
        return ExpectDone(RunCli(With(Port(line, line.baud), {"sample", "dnfh", "9"}), config, 60000));
    });
    Case(prefix + "logo", [&](std::string& detail) {
        const TRun run = RunCli(With(Port(line, line.baud), {"logo", "upload", gLogo}), config, 120000);
        detail = std::to_string(run.ms) + "ms";
        return ExpectDone(run);
    });
    // The host counts them on the emulator's paper and reports the case.
    Say("KELT-HOST paper " + line.name + " Nro. T.=1|PAGARE=1");
}

// A line with no DSR: writes are held, and the command ends with the cause
// within its write budget.
void DsrOffCases(const TLine& line)
{
    const std::string config = Config(line);
    Case(line.name + "-modem-lines", [&](std::string& detail) { return ModemLinesRead(line.device, false, detail); });
    Case(line.name + "-dsr-off", [&](std::string& detail) {
        const TRun run = RunCli(With(Port(line, line.baud), {"status"}), config, 30000);
        detail = std::to_string(run.ms) + "ms";
        if (run.hung || run.exitCode != 2)
            return "expected exit 2: " + Shown(run);
        // The frame is held for the write budget (12 bytes at 9600: 1620 ms), not refused at once.
        if (run.ms < 1500 || run.ms > 8000)
            return "not ended within its write budget: " + Shown(run);
        if (run.err.find("DSR") == std::string::npos)
            return "the message does not name DSR: " + Shown(run);
        return std::string();
    });
}

// Bytes that arrive within quietMs of each other, until a silence that long.
std::string Collect(int fd, int quietMs)
{
    std::string got;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, quietMs) <= 0)
            return got;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return got;
        got.append(buffer, static_cast<size_t>(n));
    }
}

// Whether the emulator answers a status frame sent raw on the line at baud.
bool AnswersAt(const std::string& device, int baud)
{
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios t{};
    ::tcgetattr(fd, &t);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&t, SpeedCode(baud));
    cfsetospeed(&t, SpeedCode(baud));
    ::tcsetattr(fd, TCSANOW, &t);
    // Whatever an earlier exchange still had on its way belongs to no one.
    Collect(fd, 300);
    const std::string frame = BuildExtendedFrame(0x81, {std::string("\x00\x01", 2), std::string("\x00\x00", 2)});
    (void)!::write(fd, frame.data(), frame.size());
    const std::string answer = Collect(fd, 1000);
    ::close(fd);
    return answer.find('\x06') != std::string::npos || answer.find('\x02') != std::string::npos;
}

// The line carries the speed the component sets: the emulator's end of it
// runs at that speed, and the emulator answers only at its own.
void SpeedCases(const TLine& line)
{
    Case(line.name + "-speed-reaches-emulator", [&](std::string&) {
        TSerialDevice device;
        if (device.Open(line.device, true, 1200) != TDeviceOpenResult::Ok)
            return std::string("the component could not open ") + line.device;
        Say("KELT-HOST speed " + line.name + " 1200");
        // The host looks while the port is held at that speed.
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        device.Close();
        return std::string();
    });
    Case(line.name + "-answers-only-at-its-speed", [&](std::string&) {
        const bool own = AnswersAt(line.device, line.baud);
        const bool other = AnswersAt(line.device, 1200);
        if (!own)
            return std::string("no answer at the emulator's own speed");
        if (other)
            return std::string("an answer at another speed");
        return std::string();
    });
}

// ---- pulling the adapter out ----

// The component's device watcher, read all the time, its events timed.
class TWatcherLog {
public:
    TWatcherLog() : thread_([this] { Run(); }) {}
    ~TWatcherLog()
    {
        stop_ = true;
        thread_.join();
    }
    bool Active() const { return watcher_.Active(); }

    // Waits for the path (or the node it named) to be reported; the time it was.
    std::optional<Clock::time_point> WaitFor(TDeviceChange change, const std::string& path,
                                             const std::string& node, int limitMs)
    {
        const auto start = Clock::now();
        while (MsSince(start) < limitMs) {
            {
                std::lock_guard lock(lock_);
                for (const auto& [event, when] : events_)
                    if (event.change == change && (event.path == path || event.path == node))
                        return when;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    void Forget()
    {
        std::lock_guard lock(lock_);
        events_.clear();
    }

private:
    void Run()
    {
        while (!stop_) {
            if (!watcher_.Wait(100))
                continue;
            const auto now = Clock::now();
            std::lock_guard lock(lock_);
            for (TDeviceEvent& e : watcher_.TakeEvents())
                events_.emplace_back(std::move(e), now);
        }
    }

    TDeviceWatcher watcher_;
    std::mutex lock_;
    std::vector<std::pair<TDeviceEvent, Clock::time_point>> events_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What this process holds open, as /proc names it: "/dev/ttyUSB0", "anon_inode:[eventfd]".
std::vector<std::string> OpenDescriptors()
{
    std::vector<std::string> held;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code link;
        held.push_back(fs::read_symlink(it->path(), link).string());
    }
    std::sort(held.begin(), held.end());
    return held;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

// Lets a closing port's thread finish with its device before looking.
std::string HeldAfterClose(const std::vector<std::string>& expected)
{
    std::vector<std::string> held = OpenDescriptors();
    for (int i = 0; i < 40 && held != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held = OpenDescriptors();
    }
    return held == expected ? std::string() : "held before: " + Joined(expected) + "; after: " + Joined(held);
}

// Whether a descriptor of this process still names a serial device.
std::string SerialDescriptors()
{
    std::vector<std::string> serial;
    for (const std::string& held : OpenDescriptors())
        if (held.rfind("/dev/tty", 0) == 0)
            serial.push_back(held);
    for (int i = 0; i < 40 && !serial.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        serial.clear();
        for (const std::string& held : OpenDescriptors())
            if (held.rfind("/dev/tty", 0) == 0)
                serial.push_back(held);
    }
    return serial.empty() ? std::string() : "still held after closing the port: " + Joined(serial);
}

std::string Node(const std::string& byId)
{
    std::error_code ec;
    const fs::path target = fs::canonical(byId, ec);
    return ec ? std::string() : target.string();
}

std::string Plug(TWatcherLog& watcher, const std::string& usbId, const std::string& byId, const std::string& node)
{
    watcher.Forget();
    Say("KELT-HOST plug " + usbId);
    if (!watcher.WaitFor(TDeviceChange::Added, byId, node, 30000))
        return "the watcher did not report " + byId + " back";
    // udev makes the link once its rules have run.
    for (int i = 0; i < 50 && Node(byId).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Node(byId).empty() ? "the stable name " + byId + " did not come back" : std::string();
}

// The command ended because the adapter went, and well inside the read
// time-out after that: not before the host can have pulled it (the delay it
// was asked for), and soon after the watcher told of it (which may itself
// come a moment after the device's own hang-up).
std::string EndedSoonAfter(Clock::time_point ended, Clock::time_point pulledNotBefore,
                           std::optional<Clock::time_point> gone)
{
    if (!gone)
        return "the watcher did not report the adapter gone";
    if (ended < pulledNotBefore)
        return "ended " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(pulledNotBefore - ended).count()) +
               " ms before the adapter could go: it failed for another reason";
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(ended - *gone).count();
    if (ms > 2000)
        return "ended " + std::to_string(ms) + " ms after the adapter went";
    return {};
}

void HotPlugCases(const TLine& line, const std::string& usbId)
{
    const std::string config = Config(line);
    TWatcherLog watcher;
    const std::string byId = line.device;
    const std::string node = Node(byId);
    Case("watcher-active", [&](std::string&) {
        return watcher.Active() ? std::string() : std::string("the device watcher watches nothing");
    });

    // kelt-cli ports --watch follows it all, one JSON object a line.
    const std::string watchFile = "/tmp/ports-watch.jsonl";
    pid_t watchPid = -1;
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, watchFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        std::string home = "XDG_CONFIG_HOME=" + config;
        std::vector<char*> env = {home.data(), nullptr};
        const char* argv[] = {gCli.c_str(), "--json", "ports", "--watch", nullptr};
        posix_spawn(&watchPid, gCli.c_str(), &actions, &attr, const_cast<char**>(argv), env.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }

    Case("unplug-mid-logo-in-process", [&](std::string& detail) {
        const std::vector<std::string> before = OpenDescriptors();
        {
            TFPMirraHostControl fp(config + "/registry.ini");
            fp.Port().SetDeviceResolver([byId](TCommPort) { return byId; });
            fp.SetBaudRate(br1200);
            fp.SetSyncMode(true);
            std::string errors;
            fp.OnError = [&errors](TFPCustomControl& c) {
                errors += " [error " + std::to_string(c.LastError()) + " " + LineFaultName(c.LastLineFailure().fault) + "]";
            };
            if (!fp.OpenPort())
                return std::string("the port did not open: ") + fp.LastErrorMsg();
            watcher.Forget();
            const auto pulled = Clock::now() + std::chrono::milliseconds(2500);
            Say("KELT-HOST unplug " + usbId + " 2500");
            const bool loaded = fp.LoadLogo(gLogo, 0);
            const auto ended = Clock::now();
            const auto gone = watcher.WaitFor(TDeviceChange::Removed, byId, node, 10000);
            std::string why;
            if (loaded)
                why = "the logo upload succeeded with the adapter pulled out";
            detail = "error " + std::to_string(fp.LastError()) + ", cause " +
                     LineFaultName(fp.LastLineFailure().fault);
            if (why.empty())
                why = EndedSoonAfter(ended, pulled, gone);
            if (why.empty() && fp.LastLineFailure().fault != TLineFault::DeviceUnplugged)
                why = "the failure's cause is " + std::string(LineFaultName(fp.LastLineFailure().fault)) +
                      ", not DeviceUnplugged; errors:" + errors;
            fp.ClosePort();
            if (why.empty())
                why = SerialDescriptors();
            // Back in any case, so the cases after this one find it.
            const std::string back = Plug(watcher, usbId, byId, node);
            if (why.empty())
                why = back;
            // The emulator may still be taking the piece it had when the
            // adapter went (QEMU hands bytes over faster than the line): as a
            // technician would, the status is asked again.
            if (why.empty() && !fp.OpenPort())
                why = std::string("the port did not open again: ") + fp.LastErrorMsg();
            bool answered = false;
            for (int attempt = 0; why.empty() && attempt < 4 && !answered; ++attempt)
                answered = fp.CmdGetStatus();
            if (why.empty() && !answered)
                why = std::string("the port did not work again: ") + fp.LastErrorMsg();
            fp.ClosePort();
            if (why.empty())
                why = SerialDescriptors();
            if (!why.empty())
                return why;
        }
        return HeldAfterClose(before);
    });

    Case("unplug-mid-ticket", [&](std::string& detail) {
        watcher.Forget();
        const auto pulled = Clock::now() + std::chrono::milliseconds(3000);
        Say("KELT-HOST unplug " + usbId + " 3000");
        const TRun run = RunCli(With(Port(line, line.baud), {"sample", "ticket", "--complete"}), config, 60000);
        const auto gone = watcher.WaitFor(TDeviceChange::Removed, byId, node, 10000);
        detail = std::to_string(run.ms) + "ms";
        if (run.hung || run.exitCode != 2)
            return "expected exit 2: " + Shown(run);
        if (run.err.find("desconect") == std::string::npos)
            return "the message does not say the adapter was disconnected: " + Shown(run);
        return EndedSoonAfter(run.ended, pulled, gone);
    });
    Case("replug-same-name", [&](std::string&) {
        const std::string why = Plug(watcher, usbId, byId, node);
        if (!why.empty())
            return why;
        return ExpectDone(RunCli(With(Port(line, line.baud), {"status"}), config, 20000));
    });

    Case("ports-watch", [&](std::string& detail) {
        if (watchPid <= 0)
            return std::string("kelt-cli ports --watch did not start");
        ::kill(watchPid, SIGINT);
        int status = 0;
        const auto start = Clock::now();
        while (::waitpid(watchPid, &status, WNOHANG) == 0 && MsSince(start) < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (MsSince(start) >= 5000) {
            ::kill(watchPid, SIGKILL);
            ::waitpid(watchPid, &status, 0);
            return std::string("kelt-cli ports --watch did not end at Ctrl+C");
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::string("kelt-cli ports --watch ended with status ") + std::to_string(status);
        int unplugged = 0, plugged = 0;
        std::ifstream in(watchFile);
        for (std::string text; std::getline(in, text);) {
            const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
            if (record.is_discarded())
                return "not a JSON line: " + text;
            if (record.value("stable_name", "") != byId)
                continue;
            unplugged += record.value("event", "") == "unplugged";
            plugged += record.value("event", "") == "plugged";
        }
        detail = std::to_string(unplugged) + " out, " + std::to_string(plugged) + " in";
        return unplugged == 2 && plugged == 2 ? std::string()
                                              : "expected the adapter out and in twice, saw " + detail;
    });
}

// What kelt-cli ports lists: every UART with a chip, every adapter with its
// stable name and descriptors, and the port numbers that reach them.
void ListingCase()
{
    Case("ports-listing", [&](std::string& detail) {
        fs::create_directories("/tmp/config-listing");
        const TRun run = RunCli({"--json", "ports"}, "/tmp/config-listing", 20000);
        if (run.exitCode != 0)
            return Shown(run);
        int uarts = 0, adapters = 0;
        bool com2 = false;
        std::istringstream lines(run.out);
        for (std::string text; std::getline(lines, text);) {
            const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
            if (record.is_discarded())
                return "not a JSON line: " + text;
            if (record.value("kind", "") == "uart") {
                ++uarts;
                if (record.value("device", "") == "/dev/ttyS1")
                    com2 = record["ports"] == nlohmann::json::array({"Com2"});
            } else if (record.value("kind", "") == "usb-serial") {
                ++adapters;
                const std::string stable = record.value("stable_name", "");
                if (stable.rfind("/dev/serial/by-id/", 0) != 0 ||
                    stable.find(record.value("serial_number", "?")) == std::string::npos ||
                    record.value("vendor_id", "") != "0403" || record.value("manufacturer", "").empty())
                    return "an adapter without its stable name or descriptors: " + text;
            }
        }
        detail = std::to_string(uarts) + " UARTs, " + std::to_string(adapters) + " adapters";
        if (uarts != 4 || adapters != 3)
            return "expected 4 UARTs and 3 adapters: " + detail;
        return com2 ? std::string() : std::string("Com2 is not shown as reaching /dev/ttyS1");
    });
}

} // namespace
} // namespace kelt

int main(int argc, char** argv)
{
    using namespace kelt;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--cli")
            gCli = argv[i + 1];
        else if (option == "--logo")
            gLogo = argv[i + 1];
    }
    ::signal(SIGPIPE, SIG_IGN);
    WriteLogo(gLogo);

    const std::string usb1200 = ById("KELT1200"), usb115200 = ById("KELT115200"), usbSpeed = ById("KELTSPEED");
    Case("adapters-named", [&](std::string&) {
        return usb1200.empty() || usb115200.empty() || usbSpeed.empty()
                   ? std::string("an adapter has no stable name under /dev/serial/by-id")
                   : std::string();
    });
    ListingCase();

    // Every line at once; the adapter is pulled out only once the others are
    // done, so that the descriptors counted are this process's own.
    std::vector<std::thread> lines;
    lines.emplace_back([] { DocumentCases({"uart1200", "/dev/ttyS1", 1200}); });
    lines.emplace_back([] { DocumentCases({"uart115200", "/dev/ttyS2", 115200}); });
    if (!usb115200.empty())
        lines.emplace_back([&] { DocumentCases({"usb115200", usb115200, 115200}); });
    lines.emplace_back([] {
        const TLine line{"uartspeed", "/dev/ttyS3", 9600};
        DsrOffCases(line);
        SpeedCases(line);
    });
    if (!usbSpeed.empty())
        lines.emplace_back([&] {
            const TLine line{"usbspeed", usbSpeed, 9600};
            DsrOffCases(line);
            SpeedCases(line);
        });
    if (!usb1200.empty())
        lines.emplace_back([&] { DocumentCases({"usb1200", usb1200, 1200}); });
    for (std::thread& t : lines)
        t.join();
    if (!usb1200.empty())
        HotPlugCases({"usb1200", usb1200, 1200}, "usb1200");
    Say("KELT-END " + std::to_string(gFailures.load()));
    return gFailures.load() == 0 ? 0 : 1;
}
