// Logo conversion for the tallest logo the printer takes (576 x 2304 dots),
// from a 1-bit and a 24-bit file. Each figure is set against the time the
// resulting text needs on the wire at 115200 bit/s, the fastest line.

#include "control/logo.h"
#include "striped_bitmap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace kelt {
namespace {

using bench::LogoHeight;
using bench::LogoWidth;
using bench::StripedBitmap;

// Ten bits a character (start, eight data bits, stop) at 115200 bit/s.
double WireSeconds(size_t characters)
{
    return static_cast<double>(characters) * 10.0 / 115200.0;
}

void ReportAgainstWire(benchmark::State& state, std::chrono::duration<double> spent, size_t characters)
{
    const double perIteration = spent.count() / static_cast<double>(state.iterations());
    state.counters["wire_s"] = WireSeconds(characters);
    state.counters["share_of_wire"] = perIteration / WireSeconds(characters);
    state.counters["dots"] = benchmark::Counter(static_cast<double>(LogoWidth) * LogoHeight,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LogoData(benchmark::State& state)
{
    const std::vector<uint8_t> file = StripedBitmap(static_cast<int>(state.range(0)));
    TLogo logo;
    logo.LoadFromMemory(file);
    size_t characters = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string text = logo.GetLogoData();
        characters = text.size();
        benchmark::DoNotOptimize(text);
    }
    ReportAgainstWire(state, std::chrono::steady_clock::now() - start, characters);
}
BENCHMARK(BM_LogoData)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

// What the logo upload's preparation does: decode the file, then convert.
void BM_LoadAndConvert(benchmark::State& state)
{
    const std::vector<uint8_t> file = StripedBitmap(static_cast<int>(state.range(0)));
    size_t characters = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TLogo logo;
        logo.LoadFromMemory(file);
        std::string text = logo.GetLogoData();
        characters = text.size();
        benchmark::DoNotOptimize(text);
    }
    ReportAgainstWire(state, std::chrono::steady_clock::now() - start, characters);
}
BENCHMARK(BM_LoadAndConvert)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelt

BENCHMARK_MAIN();
