// Logo conversion for the tallest logo the printer takes (576 x 2304 dots),
// from a 1-bit and a 24-bit file. Each figure is set against the time the
// resulting text needs on the wire at 115200 bit/s, the fastest line.

#include "control/logo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace kelt {
namespace {

constexpr int LogoWidth = 576;
constexpr int LogoHeight = 2304;

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A bottom-up bitmap of diagonal stripes, written the way any program writes one.
std::vector<uint8_t> StripedBitmap(int bits)
{
    const uint32_t stride = (LogoWidth * bits + 31) / 32 * 4;
    const uint32_t paletteSize = bits == 1 ? 8 : 0;
    const uint32_t offset = 14 + 40 + paletteSize;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put(out, offset + stride * LogoHeight, 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    Put(out, 40, 4);
    Put(out, LogoWidth, 4);
    Put(out, LogoHeight, 4);
    Put(out, 1, 2);
    Put(out, bits, 2);
    Put(out, 0, 4);
    Put(out, stride * LogoHeight, 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    if (bits == 1) {
        Put(out, 0x000000, 4);
        Put(out, 0xFFFFFF, 4);
    }
    for (int row = 0; row < LogoHeight; ++row) {
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < LogoWidth; ++x) {
            const bool dark = ((x + row) / 12) % 2 == 0;
            if (bits == 1) {
                if (!dark)
                    line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else {
                const uint8_t v = dark ? 0x20 : 0xE0;
                line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = v;
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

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
