// 1000 status exchanges through the whole link against kelt-sim on a
// pseudo-terminal, the emulator pacing its bytes at 115200 bit/s. The same run
// measures a bare exchange (frame written, ACK and answer read, ACK written, by
// hand on the raw port) as the baseline: wire time plus the emulator's own
// work. The ratio shows what the host's threads and messages add.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "link/frame_format.h"
#include "link_harness.h"
#include "raw_port.h"
#include "sim/simulator.h"

namespace kelt {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBaud = 115200;
constexpr int kExchanges = 1000;

const TFieldList kStatus = {"x'0001'", "x'0000'"};

double WireSeconds(size_t bytes) { return static_cast<double>(bytes) * 10.0 / kBaud; }

TSimOptions PacedOptions()
{
    TSimOptions o;
    o.baud = kBaud;
    o.pace = true;
    o.keepTraffic = false;
    return o;
}

double g_baselineSeconds = 0;

void BM_BareExchange(benchmark::State& state)
{
    TSimulator sim(PacedOptions());
    if (!sim.Start()) { state.SkipWithError("emulator did not start"); return; }
    TRawPort port;
    if (!port.Open(sim.SlavePath(), kBaud)) { state.SkipWithError("port"); return; }
    uint8_t sequence = 0x81;
    double seconds = 0;
    size_t wireBytes = 0;
    for (auto _ : state) {
        const std::string frame = BuildExtendedFrame(sequence, {std::string("\x00\x01", 2), std::string("\x00\x00", 2)});
        const auto start = Clock::now();
        port.Write(frame);
        const std::string answer = port.ReadFrames(1, 2000);
        port.Write(std::string(1, static_cast<char>(ACK)));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        wireBytes += frame.size() + answer.size() + 1;
        sequence = sequence == 0xFF ? 0x81 : sequence + 1;
    }
    g_baselineSeconds = seconds / static_cast<double>(state.iterations());
    state.counters["ms_per_exchange"] = g_baselineSeconds * 1000;
    state.counters["wire_ms"] = WireSeconds(wireBytes / state.iterations()) * 1000;
}
BENCHMARK(BM_BareExchange)->Iterations(kExchanges)->Unit(benchmark::kMillisecond);

void BM_LinkExchange(benchmark::State& state)
{
    TSimulator sim(PacedOptions());
    if (!sim.Start()) { state.SkipWithError("emulator did not start"); return; }
    testing::LinkHarness link(sim.SlavePath());
    if (link.Open(br115200) != EFP_Success) { state.SkipWithError("port"); return; }
    double seconds = 0;
    size_t wireBytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!link.Send(kStatus) || link.readFrames.empty()) { state.SkipWithError("exchange failed"); return; }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        wireBytes += link.writeFrames[0].size() + link.readFrames[0].size() + 2;  // and both ACKs
    }
    const double perExchange = seconds / static_cast<double>(state.iterations());
    state.counters["ms_per_exchange"] = perExchange * 1000;
    state.counters["wire_ms"] = WireSeconds(wireBytes / state.iterations()) * 1000;
    if (g_baselineSeconds > 0) {
        state.counters["ratio_to_bare"] = perExchange / g_baselineSeconds;
        state.counters["host_added_ms"] = (perExchange - g_baselineSeconds) * 1000;
    }
}
BENCHMARK(BM_LinkExchange)->Iterations(kExchanges)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelt

BENCHMARK_MAIN();
