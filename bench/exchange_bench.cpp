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
// in another) against the bare exchange's. Each block opens its port and
// makes one exchange before it counts, so setting up is not counted. Every
// figure is the median of the blocks' own figures, each block set against
// the bare block beside it, printed with the lowest and highest of them.
//
// For counting the host's system calls alone (strace -f -c):
//   KELT_EXCHANGE_SIM=PATH     use an emulator already serving PATH (started
//                              by hand at the speed filtered for)
//   KELT_EXCHANGE_BLOCKS=link  run only these kinds of block (bare, link,
//                              control); ratios need the bare one
// The "exchanges" figure gives how many exchanges each kind made.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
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
        const char* argv[] = {KELT_SIM_PROGRAM, "--baud", speed.c_str(), nullptr};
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
    TSimProcess(const TSimProcess&) = delete;
    TSimProcess& operator=(const TSimProcess&) = delete;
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

// Every thread of this process, to the nanosecond.
double CpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Runs(const std::string& kind)
{
    const std::string only = Env("KELT_EXCHANGE_BLOCKS");
    if (only.empty())
        return true;
    return ("," + only + ",").find("," + kind + ",") != std::string::npos;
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
    double cpu = 0;
    Clock::time_point start;
    for (int i = -1; i < exchanges; ++i) {
        if (i == 0) {
            cpu = CpuSeconds();
            start = Clock::now();
        }
        const std::string frame =
            BuildExtendedFrame(sequence, {std::string("\x00\x01", 2), std::string("\x00\x00", 2)});
        port.Write(frame);
        if (!ReadAnswer(port.Fd(), answer))
            return {};
        port.Write(std::string(1, static_cast<char>(ACK)));
        if (i >= 0)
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
    if (link.Open(BaudOrdinal(baud)) != EFP_Success || !link.Send(kStatus))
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
    if (!control.OpenPort() || !control.CmdGetStatus())
        return block;
    written = read = 0;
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

// The median, lowest and highest of one figure over the rounds.
struct TFigure {
    std::vector<double> values;

    void Add(double value) { values.push_back(value); }
    double Median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const size_t mid = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    }
    double Lowest() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double Highest() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

void BM_StatusExchange(benchmark::State& state)
{
    const int baud = static_cast<int>(state.range(0));
    // Short blocks, so that a bare block and the blocks beside it meet the
    // same load on a shared machine; many rounds, so that the medians hold.
    const int exchanges = baud == 9600 ? 3 : 10;
    const int rounds = baud == 9600 ? 15 : 61;
    std::optional<TSimProcess> sim;
    std::string path = Env("KELT_EXCHANGE_SIM");
    if (path.empty()) {
        sim.emplace(baud);
        path = sim->Path();
    }
    if (path.empty()) {
        state.SkipWithError("kelt-sim did not start");
        return;
    }
    const std::string store = (std::filesystem::temp_directory_path() /
                               ("kelt-exchange-bench-" + std::to_string(::getpid()) + ".ini")).string();
    const bool runBare = Runs("bare"), runLink = Runs("link"), runControl = Runs("control");
    uint8_t sequence = 0x81;
    // In the order they are printed.
    const char* const names[] = {"bare_ms", "bare_to_wire", "link_to_wire", "link_to_bare",
                                 "control_to_wire", "control_to_bare", "bare_cpu_us", "link_cpu_us",
                                 "control_cpu_us", "link_cpu_to_bare", "control_cpu_to_bare"};
    std::map<std::string, TFigure> figures;
    auto wire = [baud](const TBlock& b) { return static_cast<double>(b.wireBytes) * 10.0 / baud; };
    int made = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const TBlock bare = runBare ? BareBlock(path, baud, exchanges, sequence) : TBlock{};
            const TBlock link = runLink ? LinkBlock(path, baud, exchanges) : TBlock{};
            const TBlock control = runControl ? ControlBlock(path, store, baud, exchanges) : TBlock{};
            if ((runBare && bare.seconds == 0) || (runLink && link.seconds == 0) ||
                (runControl && control.seconds == 0)) {
                state.SkipWithError("an exchange failed");
                return;
            }
            made += exchanges;
            if (runBare) {
                figures["bare_ms"].Add(bare.seconds * 1000);
                figures["bare_to_wire"].Add(bare.seconds / wire(bare));
                figures["bare_cpu_us"].Add(bare.cpu * 1e6);
            }
            if (runLink) {
                figures["link_to_wire"].Add(link.seconds / wire(link));
                figures["link_cpu_us"].Add(link.cpu * 1e6);
                if (runBare) {
                    figures["link_to_bare"].Add(link.seconds / bare.seconds);
                    figures["link_cpu_to_bare"].Add(link.cpu / bare.cpu);
                }
            }
            if (runControl) {
                figures["control_to_wire"].Add(control.seconds / wire(control));
                figures["control_cpu_us"].Add(control.cpu * 1e6);
                if (runBare) {
                    figures["control_to_bare"].Add(control.seconds / bare.seconds);
                    figures["control_cpu_to_bare"].Add(control.cpu / bare.cpu);
                }
            }
        }
    }
    std::filesystem::remove(store);
    std::printf("-- %d bit/s, %d rounds of %d exchanges: median [lowest, highest] of the rounds\n",
                baud, rounds, exchanges);
    for (const char* name : names) {
        auto it = figures.find(name);
        if (it == figures.end())
            continue;
        const TFigure& f = it->second;
        std::printf("   %-20s %9.3f  [%9.3f, %9.3f]\n", name, f.Median(), f.Lowest(), f.Highest());
        state.counters[name] = f.Median();
    }
    state.counters["exchanges"] = made;
}
BENCHMARK(BM_StatusExchange)->Arg(9600)->Arg(115200)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelt

BENCHMARK_MAIN();
