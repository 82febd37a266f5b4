// Uploading the largest logo the printer takes (576 x 2304 dots: 216 data
// commands of 768 bytes) through the Mirra host control to kelt-sim on a
// pseudo-terminal, the emulator pacing the line at 115200 bit/s both ways: it
// takes in the host's frames only as fast as the line carries them and hands
// over its own bytes at the same pace. The time is set against the pure wire
// time of every byte that crossed the line, both ways.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/mirra_host_control.h"
#include "sim/logo_commands.h"
#include "sim/printer_state.h"
#include "sim/simulator.h"
#include "striped_bitmap.h"

namespace kelt {
namespace {

constexpr int kBaud = 115200;

double WireSeconds(size_t bytes) { return static_cast<double>(bytes) * 10.0 / kBaud; }

// A folder of its own for the bitmap and the control's settings, gone at the end.
class TScratch {
public:
    TScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelt-logo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TScratch()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    bool Ok() const { return !path_.empty(); }

private:
    std::string path_;
};

void BM_LargestLogoUpload(benchmark::State& state)
{
    TScratch scratch;
    if (!scratch.Ok()) { state.SkipWithError("no scratch folder"); return; }
    {
        const std::vector<uint8_t> bitmap = bench::StripedBitmap(1);
        std::ofstream(scratch.File("logo.bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bitmap.data()), static_cast<std::streamsize>(bitmap.size()));
    }

    TSimOptions options;
    options.baud = kBaud;
    options.pace = true;
    TSimulator sim(options);
    if (!sim.Start()) { state.SkipWithError("emulator did not start"); return; }
    // Registered again, to hold the logo the printer keeps.
    auto logos = RegisterLogoCommands(sim, sim.Printer());

    TFPMirraHostControl control(scratch.File("registry.ini"));
    control.Port().SetDeviceResolver([path = sim.SlavePath()](TCommPort) { return path; });
    control.SetBaudRate(br115200);
    control.SetSyncMode(true);
    if (!control.OpenPort()) { state.SkipWithError("port"); return; }

    double seconds = 0;
    size_t hostBytes = 0, printerBytes = 0;
    for (auto _ : state) {
        sim.Record().Clear();
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = control.LoadLogo(scratch.File("logo.bmp"), 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!loaded || logos->Stored().raster.size() != size_t{bench::LogoWidth} * (bench::LogoHeight / 8)) {
            state.SkipWithError("upload failed");
            return;
        }
        hostBytes += sim.Record().ReceivedBytes().size();
        printerBytes += sim.Record().SentBytes().size();
    }
    const double n = static_cast<double>(state.iterations());
    const double perUpload = seconds / n;
    state.counters["upload_s"] = perUpload;
    state.counters["host_bytes"] = static_cast<double>(hostBytes) / n;
    state.counters["printer_bytes"] = static_cast<double>(printerBytes) / n;
    state.counters["wire_s"] = WireSeconds((hostBytes + printerBytes) / state.iterations());
    state.counters["ratio_to_wire"] = perUpload / WireSeconds((hostBytes + printerBytes) / state.iterations());
}
BENCHMARK(BM_LargestLogoUpload)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace kelt

BENCHMARK_MAIN();
