// A soak of the link: thousands of status exchanges through the Mirra host
// control against kelt-sim, the emulator's faults switched at random with a
// fixed seed (bad checksums, NAKs, silence, stale answers, answers in pieces,
// intermediate answers and keep-alives, noise, the emulator killed and
// started again). It counts what must never happen and what the process holds
// before and after:
//
//   hangs            an exchange that took over three times the longest the
//                    link may wait for it (write budget, read time-out, and
//                    the printer's work where it keeps the line alive with
//                    intermediate answers or DC2; noise does not)
//   false successes  an exchange reported as a success that was none (the
//                    fault forbids it, or the status it read is not the one
//                    the printer sent)
//   failures         an exchange that failed where the fault allows success
//   descriptors, threads, memory (resident set, and the heap in use) before,
//   halfway and after: a leak shows as growth in the second half, after the
//   allocator's caches have filled
//
// The emulator runs in this process: stopping it closes the pseudo-terminal's
// master as a killed kelt-sim would, and the host's open device goes dead.
//
//   soak [--exchanges N] [--seed S] [--read-ms MS]
//
// Build it with -DKELT_ASAN=ON to run it under AddressSanitizer.

#include <dirent.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "control/mirra_host_control.h"
#include "link/link_timeouts.h"
#include "sim/simulator.h"

// The sanitizers' count of the bytes the program holds; plain malloc's
// figures mean nothing under them.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace kelt {
namespace {

using Clock = std::chrono::steady_clock;

struct TOptions {
    int exchanges = 20000;
    unsigned seed = 12;
    int readMs = 200;
};

// What the emulator does to one exchange, and whether the exchange may end well.
enum class TPlan {
    Clean, BadChecksum, Nak, Silent, AckSilent, Stale, Chunks, Intermediate, Dc2, Garbled, Noise, Restart, Kill
};

struct TPlanRow {
    TPlan plan;
    const char* name;
    int weight;       // out of the sum of all weights
    bool mayAnswer;   // the exchange can end with the right answer
    int busyMs;       // how long the printer keeps sending before its answer
    bool alive;       // what it sends meanwhile keeps the exchange alive
};

constexpr TPlanRow kPlans[] = {
    {TPlan::Clean, "clean", 600, true, 0, false},
    {TPlan::BadChecksum, "badsum", 60, true, 0, false},
    {TPlan::Nak, "nak", 20, false, 0, false},
    {TPlan::Silent, "silent", 15, false, 0, false},
    {TPlan::AckSilent, "acksilent", 15, false, 0, false},
    {TPlan::Stale, "stale", 60, true, 0, false},
    {TPlan::Chunks, "chunk", 60, true, 0, false},
    {TPlan::Intermediate, "intermediate", 40, true, 400, true},
    {TPlan::Dc2, "dc2", 40, true, 400, true},
    {TPlan::Garbled, "garbled", 20, false, 0, false},
    {TPlan::Noise, "noise", 15, false, 1000, false},
    // The emulator stopped and started again between two exchanges, and
    // stopped in the middle of one (it said nothing yet) and started again.
    {TPlan::Restart, "restart", 5, false, 0, false},
    {TPlan::Kill, "kill", 5, false, 0, false},
};

struct TPlanCounts {
    int exchanges = 0;
    int answered = 0;
    int failed = 0;
    double longestMs = 0;
};

struct TCounts {
    int done = 0;
    int hangs = 0;
    int falseSuccesses = 0;
    int failures = 0;
    int expectedFailures = 0;
    int reconnects = 0;
    double longestRatio = 0;  // longest exchange against its allowed time
};

int CountEntries(const char* folder)
{
    int count = 0;
    if (DIR* dir = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(dir))
            count += entry->d_name[0] != '.';
        ::closedir(dir);
    }
    return count;
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

long HeapKiB()
{
    if (__sanitizer_get_current_allocated_bytes)
        return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
    return static_cast<long>(::mallinfo2().uordblks / 1024);
}

struct TProcessFigures {
    int descriptors = 0;
    int threads = 0;
    long residentKiB = 0;
    long heapKiB = 0;
};

TProcessFigures Figures()
{
    // The folder of /proc/self/fd counts itself while it is read.
    return {CountEntries("/proc/self/fd") - 1, CountEntries("/proc/self/task"), ResidentKiB(), HeapKiB()};
}

const TPlanRow& Pick(std::mt19937& random)
{
    int total = 0;
    for (const TPlanRow& row : kPlans)
        total += row.weight;
    int roll = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const TPlanRow& row : kPlans) {
        if (roll < row.weight)
            return row;
        roll -= row.weight;
    }
    return kPlans[0];
}

void Arm(TSimulator& sim, const TPlanRow& row)
{
    switch (row.plan) {
    case TPlan::Clean: break;
    case TPlan::BadChecksum: sim.InjectFault({TFaultKind::BadChecksum, 1}); break;
    case TPlan::Nak: sim.InjectFault({TFaultKind::Nak, 1}); break;
    case TPlan::Silent: sim.InjectFault({TFaultKind::Silent, 1}); break;
    case TPlan::AckSilent: sim.InjectFault({TFaultKind::AckSilent, 1}); break;
    case TPlan::Stale: sim.InjectFault({TFaultKind::Stale, 1}); break;
    case TPlan::Chunks: sim.InjectFault({TFaultKind::Chunk, 1, 3, 5}); break;
    case TPlan::Intermediate: sim.InjectFault({TFaultKind::Intermediate, 1, row.busyMs, 100}); break;
    case TPlan::Dc2: sim.InjectFault({TFaultKind::Dc2, 1, row.busyMs, 100}); break;
    case TPlan::Garbled: sim.InjectFault({TFaultKind::Garbled, 1}); break;
    case TPlan::Noise: sim.InjectFault({TFaultKind::Noise, 1, row.busyMs, 50}); break;
    case TPlan::Restart:
        sim.Stop();
        if (!sim.Start())
            std::printf("the emulator did not start again: %s\n", sim.LastError().c_str());
        break;
    case TPlan::Kill:
        sim.InjectFault({TFaultKind::Silent, 1});
        break;
    }
}

// Stops the emulator after a while and starts it again, from a thread of its
// own while the owner's thread waits in the exchange; joined before the
// owner touches the emulator again.
class TKiller {
public:
    TKiller(TSimulator& sim, int afterMs)
        : thread_([&sim, afterMs] {
              std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
              sim.Stop();
              if (!sim.Start())
                  std::printf("the emulator did not start again: %s\n", sim.LastError().c_str());
          })
    {
    }
    ~TKiller() { thread_.join(); }

private:
    std::thread thread_;
};

int Run(const TOptions& options)
{
    const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelt-soak-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()) ? pattern : std::string());
    }();
    if (folder.empty()) {
        std::fprintf(stderr, "soak: no scratch folder\n");
        return 2;
    }
    TLinkTimeouts timeouts = LinkTimeouts();
    timeouts.readMs = options.readMs;
    SetLinkTimeouts(timeouts);

    TSimOptions simOptions;
    simOptions.baud = 115200;
    simOptions.pace = false;   // faults and recovery are soaked, not the line's speed
    simOptions.keepTraffic = false;
    simOptions.linkPath = (folder / "printer").string();
    TSimulator sim(simOptions);
    if (!sim.Start()) {
        std::fprintf(stderr, "soak: the emulator did not start: %s\n", sim.LastError().c_str());
        return 2;
    }

    int result = 0;
    {
        TFPMirraHostControl control((folder / "registry.ini").string());
        control.Port().SetDeviceResolver([path = simOptions.linkPath](TCommPort) { return path; });
        control.SetBaudRate(br115200);
        control.SetSyncMode(true);
        if (!control.OpenPort() || !control.CmdGetStatus()) {
            std::fprintf(stderr, "soak: the first exchange failed: %s\n", control.LastErrorMsg().c_str());
            return 2;
        }
        const TProcessFigures before = Figures();
        const auto start = Clock::now();

        std::mt19937 random(options.seed);
        TCounts counts;
        TPlanCounts perPlan[std::size(kPlans)] = {};
        TProcessFigures halfway = before;
        for (int i = 0; i < options.exchanges; ++i) {
            if (i == options.exchanges / 2)
                halfway = Figures();
            const TPlanRow& row = Pick(random);
            TPlanCounts& planCounts = perPlan[&row - kPlans];
            ++planCounts.exchanges;
            const uint16_t printerStatus = static_cast<uint16_t>(random());
            const int killAfterMs = std::uniform_int_distribution<int>(0, options.readMs / 2)(random);
            sim.SetPrinterStatus(printerStatus);
            Arm(sim, row);

            const auto begun = Clock::now();
            bool answered = false;
            if (row.plan == TPlan::Kill) {
                TKiller killer(sim, killAfterMs);
                answered = control.CmdGetStatus();
            } else {
                answered = control.CmdGetStatus();
            }
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
            const double allowed =
                timeouts.WriteBudgetMs(br115200, 12) + options.readMs + (row.alive ? row.busyMs : 0);
            counts.longestRatio = std::max(counts.longestRatio, ms / allowed);
            planCounts.longestMs = std::max(planCounts.longestMs, ms);
            planCounts.answered += answered;
            planCounts.failed += !answered;
            if (ms > 3 * allowed) {
                ++counts.hangs;
                std::printf("hang: exchange %d (%s) took %.0f ms\n", i, row.name, ms);
            }
            if (answered && (!row.mayAnswer || control.PrinterStatus() != printerStatus)) {
                ++counts.falseSuccesses;
                std::printf("false success: exchange %d (%s), status %04X for %04X\n", i, row.name,
                            control.PrinterStatus(), printerStatus);
            }
            if (!answered && row.mayAnswer) {
                ++counts.failures;
                std::printf("failure: exchange %d (%s): %s\n", i, row.name, control.LastErrorMsg().c_str());
            }
            counts.expectedFailures += !answered && !row.mayAnswer;
            sim.ClearFaults();
            // A command given up on while the printer still works on it: the
            // printer is busy until it has done, as a real one would be.
            if (!answered && row.busyMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(row.busyMs));
            if (row.plan == TPlan::Restart || row.plan == TPlan::Kill || control.State() != EFP_S_Idle) {
                // What a technician does when the printer was switched off and on.
                if (control.State() != EFP_S_Close)
                    control.ClosePort();
                if (!control.OpenPort()) {
                    std::printf("reopen failed after exchange %d: %s\n", i, control.LastErrorMsg().c_str());
                    result = 1;
                    break;
                }
                ++counts.reconnects;
            }
            ++counts.done;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const TProcessFigures after = Figures();

        std::printf("\nexchanges %d in %.1f s (seed %u, read time-out %d ms)\n", counts.done, seconds,
                    options.seed, options.readMs);
        std::printf("  %-13s %9s %9s %9s %12s\n", "fault", "exchanges", "answered", "failed", "longest ms");
        for (size_t p = 0; p < std::size(kPlans); ++p)
            std::printf("  %-13s %9d %9d %9d %12.0f\n", kPlans[p].name, perPlan[p].exchanges, perPlan[p].answered,
                        perPlan[p].failed, perPlan[p].longestMs);
        std::printf("hangs               %d\n", counts.hangs);
        std::printf("false successes     %d\n", counts.falseSuccesses);
        std::printf("failures            %d (where the fault allowed success)\n", counts.failures);
        std::printf("expected failures   %d\n", counts.expectedFailures);
        std::printf("reconnects          %d\n", counts.reconnects);
        std::printf("longest exchange    %.2f x its allowed time\n", counts.longestRatio);
        std::printf("descriptors         %d before, %d after\n", before.descriptors, after.descriptors);
        std::printf("threads             %d before, %d after\n", before.threads, after.threads);
        std::printf("resident memory     %ld KiB before, %ld KiB halfway, %ld KiB after (%+ld KiB in the second half)\n",
                    before.residentKiB, halfway.residentKiB, after.residentKiB,
                    after.residentKiB - halfway.residentKiB);
        std::printf("heap in use         %ld KiB before, %ld KiB halfway, %ld KiB after (%+ld KiB in the second half)\n",
                    before.heapKiB, halfway.heapKiB, after.heapKiB, after.heapKiB - halfway.heapKiB);
        if (counts.hangs > 0 || counts.falseSuccesses > 0 || counts.failures > 0 ||
            after.descriptors != before.descriptors || after.threads != before.threads)
            result = 1;
    }
    sim.Stop();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}

} // namespace
} // namespace kelt

int main(int argc, char** argv)
{
    kelt::TOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (name == "--exchanges")
            options.exchanges = static_cast<int>(value);
        else if (name == "--seed")
            options.seed = static_cast<unsigned>(value);
        else if (name == "--read-ms")
            options.readMs = static_cast<int>(value);
        else {
            std::fprintf(stderr, "usage: soak [--exchanges N] [--seed S] [--read-ms MS]\n");
            return 2;
        }
    }
    return kelt::Run(options);
}
