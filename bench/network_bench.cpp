// A status exchange with the emulator (pacing its line at 9600 bit/s) on its
// pseudo-terminal, against the same exchange through the real ser2net on
// 127.0.0.1 bridging that pseudo-terminal, over RFC 2217 and over raw TCP, in
// one run. Each kind opens its port and makes one exchange before it counts;
// the figure is the time per exchange and its ratio to the pseudo-terminal's
// (the goal for a network port: within 1.05).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "control/mirra_host_control.h"
#include "ratio_run.h"
#include "ser2net_server.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt {
namespace {

using testing::TSer2net;

enum TKind { kPty, kRfc2217, kTcp };

void BM_StatusExchange(benchmark::State& state)
{
    const auto kind = static_cast<TKind>(state.range(0));
    TSimOptions options;
    options.baud = 9600;   // the host's speed below
    options.pace = true;
    options.keepTraffic = false;
    TSimHarness sim(options);
    if (!sim.Start()) {
        state.SkipWithError("the emulator did not start");
        return;
    }
    TTempDir dir;
    TSer2net server(dir.Path());
    std::string device = sim.SlavePath();
    if (kind != kPty) {
        if (!server.Start(sim.SlavePath(), kind == kRfc2217 ? TSer2net::TKind::Rfc2217 : TSer2net::TKind::Tcp)) {
            state.SkipWithError("ser2net did not start (scripts/setup installs it)");
            return;
        }
        device = server.Address();
    }
    TFPMirraHostControl control(dir.File("registry.ini"));
    control.Port().SetDeviceResolver([device](TCommPort) { return device; });
    control.SetCommPort(Com1);
    control.SetBaudRate(br9600);
    control.SetSyncMode(true);
    if (!control.OpenPort() || !control.CmdGetStatus()) {
        state.SkipWithError("no answer before counting");
        return;
    }
    int failures = 0;
    for (auto _ : state)
        if (!control.CmdGetStatus())
            ++failures;
    control.ClosePort();
    if (failures > 0)
        state.SkipWithError("an exchange failed");
    state.SetLabel(kind == kPty ? "pty" : kind == kRfc2217 ? "ser2net rfc2217" : "ser2net tcp");
    state.counters["kind"] = kind;
}

BENCHMARK(BM_StatusExchange)->Arg(kPty)->Arg(kRfc2217)->Arg(kTcp)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kelt

int main(int argc, char** argv)
{
    kelt::TRatioReporter reporter("kind", kelt::kPty, "x_pty");
    return kelt::RunWithRatios(argc, argv, "kelt-network-bench", reporter);
}
