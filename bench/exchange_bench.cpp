// Status exchanges against kelt-sim (a process of its own, pacing its line at
// the port's speed) at 9600 and 115200 bit/s, in alternating blocks:
//
//   bare     the exchange written by hand on the raw port in one thread:
//            frame out, ACK and answer in, ACK out
//   link     the link's threads and messages (port control, comm thread,
//            operation thread), its owner handling the messages
//   control  the Mirra host control in sync mode, as the workbench calls it
//
// For each, per exchange: the time against the pure wire time (10 bits a
// byte, the command, both ACKs and the answer) and against the bare
// exchange's, and the host's CPU time (this process only: the emulator runs
// in another) against the bare exchange's. Every figure is the median of
// the blocks' own figures, each block set against the bare block beside it.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "control/mirra_host_control.h"
#include "link/frame_format.h"
#include "link_harness.h"
#include "raw_port.h"

extern char** environ;

namespace kelt {
namespace {

using Clock = std::chrono::steady_clock;

const TFieldList kStatus = {"x'0001'", "x'0000'"};

// kelt-sim started on its own pseudo-terminal, stopped at the end.
class TSimProcess {
public:
    explicit TSimProcess(int baud)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string speed = std::to_string(baud);
        const char* argv[] = {KELT_SIM_PROGRAM, "--baud", speed.c_str(), "--pace", nullptr};
        if (posix_spawn(&pid_, KELT_SIM_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The first line of its output names the pseudo-terminal.
        char c;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            path_ += c;
        ::close(out[0]);
    }
    ~TSimProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Path() const { return path_; }

private:
    pid_t pid_ = -1;
    std::string path_;
};

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct TBlock {
    double seconds = 0;  // per exchange
    double cpu = 0;      // per exchange
    size_t wireBytes = 0;
};

// Reads until one whole frame has come (handshake bytes before it skipped).
bool ReadAnswer(int fd, std::string& frame)
{
    frame.clear();
    bool inFrame = false, escaped = false;
    int digits = -1;
    uint8_t buffer[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        for (ssize_t i = 0; i < n; ++i) {
            const uint8_t b = buffer[i];
            if (!inFrame) {
                inFrame = b == STX;
                if (inFrame)
                    frame.assign(1, static_cast<char>(b));
                continue;
            }
            frame.push_back(static_cast<char>(b));
            if (digits >= 0) {
                if (++digits == 4)
                    return true;
            } else if (escaped) {
                escaped = false;
            } else if (b == ESC) {
                escaped = true;
            } else if (b == ETX) {
                digits = 0;
            }
        }
    }
}

TBlock BareBlock(const std::string& path, int baud, int exchanges, uint8_t& sequence)
{
    TBlock block;
    TRawPort port;
    if (!port.Open(path, baud))
        return block;
    std::string answer;
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < exchanges; ++i) {
        const std::string frame =
            BuildExtendedFrame(sequence, {std::string("\x00\x01", 2), std::string("\x00\x00", 2)});
        port.Write(frame);
        if (!ReadAnswer(port.Fd(), answer))
            return {};
        port.Write(std::string(1, static_cast<char>(ACK)));
        block.wireBytes += frame.size() + 1 + answer.size() + 1;
        sequence = sequence == 0xFF ? 0x81 : static_cast<uint8_t>(sequence + 1);
    }
    block.seconds = std::chrono::duration<double>(Clock::now() - start).count() / exchanges;
    block.cpu = (CpuSeconds() - cpu) / exchanges;
    block.wireBytes /= static_cast<size_t>(exchanges);
    return block;
}

TBaudRate BaudOrdinal(int baud)
{
    return baud == 9600 ? br9600 : br115200;
}

TBlock LinkBlock(const std::string& path, int baud, int exchanges)
{
    TBlock block;
    testing::LinkHarness link(path);
    if (link.Open(BaudOrdinal(baud)) != EFP_Success)
        return block;
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < exchanges; ++i) {
        if (!link.Send(kStatus) || link.readFrames.empty())
            return {};
        block.wireBytes += link.writeFrames[0].size() + 1 + link.readFrames[0].size() + 1;
    }
    block.seconds = std::chrono::duration<double>(Clock::now() - start).count() / exchanges;
    block.cpu = (CpuSeconds() - cpu) / exchanges;
    block.wireBytes /= static_cast<size_t>(exchanges);
    return block;
}

TBlock ControlBlock(const std::string& path, const std::string& store, int baud, int exchanges)
{
    TBlock block;
    TFPMirraHostControl control(store);
    control.Port().SetDeviceResolver([path](TCommPort) { return path; });
    control.SetBaudRate(BaudOrdinal(baud));
    control.SetSyncMode(true);
    size_t written = 0, read = 0;
    control.OnWrite = [&](TFPCustomControl&, const std::string& bytes) { written += bytes.size(); };
    control.OnRead = [&](TFPCustomControl&, const std::string& bytes) { read += bytes.size(); };
    if (!control.OpenPort())
        return block;
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < exchanges; ++i)
        if (!control.CmdGetStatus())
            return {};
    block.seconds = std::chrono::duration<double>(Clock::now() - start).count() / exchanges;
    block.cpu = (CpuSeconds() - cpu) / exchanges;
    // The host's ACK is among what OnWrite reports; the printer's is not.
    block.wireBytes = (written + read) / static_cast<size_t>(exchanges) + 1;
    return block;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void BM_StatusExchange(benchmark::State& state)
{
    const int baud = static_cast<int>(state.range(0));
    // Blocks of about a fifth of a second at either speed.
    const int exchanges = baud == 9600 ? 5 : 50;
    const int rounds = baud == 9600 ? 9 : 15;
    TSimProcess sim(baud);
    if (sim.Path().empty()) {
        state.SkipWithError("kelt-sim did not start");
        return;
    }
    const std::string store = (std::filesystem::temp_directory_path() /
                               ("kelt-exchange-bench-" + std::to_string(::getpid()) + ".ini")).string();
    uint8_t sequence = 0x81;
    std::vector<double> bareTime, bareWire, linkTime, linkWire, linkCpu, controlTime, controlWire, controlCpu;
    std::vector<double> bareCpuUs, linkCpuUs, controlCpuUs;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const TBlock bare = BareBlock(sim.Path(), baud, exchanges, sequence);
            const TBlock link = LinkBlock(sim.Path(), baud, exchanges);
            const TBlock control = ControlBlock(sim.Path(), store, baud, exchanges);
            if (bare.seconds == 0 || link.seconds == 0 || control.seconds == 0) {
                state.SkipWithError("an exchange failed");
                return;
            }
            auto wire = [baud](const TBlock& b) { return static_cast<double>(b.wireBytes) * 10.0 / baud; };
            bareTime.push_back(bare.seconds);
            bareWire.push_back(bare.seconds / wire(bare));
            linkTime.push_back(link.seconds / bare.seconds);
            linkWire.push_back(link.seconds / wire(link));
            linkCpu.push_back(link.cpu / bare.cpu);
            controlTime.push_back(control.seconds / bare.seconds);
            controlWire.push_back(control.seconds / wire(control));
            controlCpu.push_back(control.cpu / bare.cpu);
            bareCpuUs.push_back(bare.cpu * 1e6);
            linkCpuUs.push_back(link.cpu * 1e6);
            controlCpuUs.push_back(control.cpu * 1e6);
        }
    }
    std::filesystem::remove(store);
    state.counters["bare_ms"] = Median(bareTime) * 1000;
    state.counters["bare_to_wire"] = Median(bareWire);
    state.counters["link_to_wire"] = Median(linkWire);
    state.counters["link_to_bare"] = Median(linkTime);
    state.counters["control_to_wire"] = Median(controlWire);
    state.counters["control_to_bare"] = Median(controlTime);
    state.counters["bare_cpu_us"] = Median(bareCpuUs);
    state.counters["link_cpu_us"] = Median(linkCpuUs);
    state.counters["control_cpu_us"] = Median(controlCpuUs);
    state.counters["link_cpu_to_bare"] = Median(linkCpu);
    state.counters["control_cpu_to_bare"] = Median(controlCpu);
}
BENCHMARK(BM_StatusExchange)->Arg(9600)->Arg(115200)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelt

BENCHMARK_MAIN();
