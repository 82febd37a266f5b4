// The printer search against kelt-sim on a pseudo-terminal, the emulator
// pacing its bytes at its own speed and keeping quiet at any other. Two
// places: the first pair tried (the component's current one), and the fifth
// speed of COM1 (19200), after four silent speeds. The floor of a search is
// what it cannot do without: the component's own read time-out for every
// silent attempt plus the wire time of every frame it writes and reads. The
// ratio to that floor shows what the search itself adds (it waits on nothing
// of its own: a device that does not exist fails its open at once).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "control/mirra_host_control.h"
#include "device_map.h"
#include "link/link_timeouts.h"
#include "procedures/autodetect_search.h"
#include "procedures/printer_steps.h"
#include "scoped_settings.h"
#include "sim/simulator.h"
#include "temp_dir.h"

namespace kelt {
namespace {

using Clock = std::chrono::steady_clock;

int BitsPerSecond(TBaudRate baud)
{
    static const int speeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return speeds[baud];
}

double WireSeconds(size_t bytes, TBaudRate baud)
{
    return static_cast<double>(bytes) * 10.0 / BitsPerSecond(baud);
}

// One search: the emulator at simBaud on COM1, the component starting at start.
void Search(benchmark::State& state, TBaudRate simBaud, TPortSpeed start)
{
    TTempDir dir;
    testing::TEnvScope config("XDG_CONFIG_HOME", dir.Path());
    double seconds = 0;
    double floorSeconds = 0;
    int attempts = 0;
    for (auto _ : state) {
        TSimOptions options;
        options.baud = BitsPerSecond(simBaud);
        options.pace = true;
        TSimulator sim(options);
        if (!sim.Start()) {
            state.SkipWithError("emulator did not start");
            return;
        }
        testing::TDeviceMapScope devices(dir.Path());
        devices.Map(Com1, sim.SlavePath());
        TFPMirraHostControl fp(dir.File("registry.ini"));
        fp.SetCommPort(start.port);
        fp.SetBaudRate(start.baud);
        fp.SetSyncMode(true);
        TPrinterSteps steps(fp);

        std::vector<TPortSpeed> tried;
        const auto begin = Clock::now();
        const TAutodetectResult result = RunAutodetect(
            steps, AutodetectCandidates(), {},
            [&](TAutodetectAction action, const TPortSpeed& pair) {
                if (action == TAutodetectAction::WaitingAnswer)
                    tried.push_back(pair);
            });
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        if (!result.found || !(result.pair == TPortSpeed{Com1, simBaud})) {
            state.SkipWithError("the printer was not found where it is");
            return;
        }
        attempts = result.attempts;

        // Every attempt that reached the emulator wrote the same frame; the
        // one at the right speed also read the answer and wrote the ACK.
        const size_t received = sim.Record().ReceivedBytes().size();
        const size_t frame = (received - 1) / tried.size();
        const double readTimeout = LinkTimeouts().readMs / 1000.0;
        for (const TPortSpeed& pair : tried) {
            floorSeconds += WireSeconds(frame, pair.baud);
            if (pair.baud != simBaud)
                floorSeconds += readTimeout;
        }
        floorSeconds += WireSeconds(sim.Record().SentBytes().size() + 1, simBaud);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["attempts"] = attempts;
    state.counters["search_ms"] = seconds / iterations * 1000;
    state.counters["floor_ms"] = floorSeconds / iterations * 1000;
    state.counters["ratio_to_floor"] = seconds / floorSeconds;
}

void BM_FoundAtTheFirstPair(benchmark::State& state)
{
    Search(state, br9600, {Com1, br9600});
}
BENCHMARK(BM_FoundAtTheFirstPair)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_FoundAtTheFifthSpeedOfCom1(benchmark::State& state)
{
    // The current pair names a port with no device: it costs nothing, nor does USB.
    Search(state, br19200, {Com5, br1200});
}
BENCHMARK(BM_FoundAtTheFifthSpeedOfCom1)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelt

BENCHMARK_MAIN();
