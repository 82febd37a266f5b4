// Logo conversion for the tallest logo the printer takes (576 x 2304 dots),
// from a 1-bit and a 24-bit file. Each figure is set against the time the
// whole upload needs on the wire at 115200 bit/s, the fastest line: the bytes
// that actually cross it (the host's frames, the raster in them as raw bytes,
// escaped; the printer's ACK and answer and the host's ACK for each), not the
// length of the hexadecimal text.

#include "control/logo.h"
#include "control/logo_operation.h"
#include "link/comm_port_control.h"
#include "link/frame_format.h"
#include "striped_bitmap.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kelt {
namespace {

using bench::LogoHeight;
using bench::LogoWidth;
using bench::StripedBitmap;

// Ten bits a byte (start, eight data bits, stop) at 115200 bit/s.
double WireSeconds(size_t bytes)
{
    return static_cast<double>(bytes) * 10.0 / 115200.0;
}

struct TUploadBytes {
    size_t host = 0;  // the command frames
    size_t line = 0;  // and the handshakes and answers
};

// Every frame of the upload (start, raster pieces, end) as the port builds
// it in the Extended protocol, and for each the printer's ACK, its answer
// without data (the status words, the echoed code and extension, the return
// code) and the host's ACK. Nothing when the file cannot be prepared.
TUploadBytes UploadBytes(const std::vector<uint8_t>& file)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelt-logo-bench-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    std::ofstream(pattern, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    TLogoOperation upload;
    const bool prepared = upload.Prepare(pattern, 0) == EFP_Success;
    std::filesystem::remove(pattern);
    if (!prepared)
        return {};
    TUploadBytes bytes;
    while (upload.HasNextCommand()) {
        const TFieldList& command = upload.GetNextCommand();
        TFieldList encoded;
        for (const std::string& field : command) {
            std::string escaped;
            size_t length = 0;
            if (TCommPortControl::EncodeField(field, protocol_Extended, escaped, length) != EFP_Success)
                return {};
            encoded.push_back(std::move(escaped));
        }
        const std::string zero(2, '\0');
        const std::string answer = BuildExtendedFrame(
            0x81, {zero, std::string("\xC0\x00", 2), *ExpandHexLiterals(command[0]), zero,
                   *ExpandHexLiterals(command[1])});
        const size_t frame = BuildFrame(0x81, encoded).size();
        bytes.host += frame;
        bytes.line += frame + 1 + answer.size() + 1;
        upload.ProcessAnswer(0, 0, 0, {});
    }
    return bytes;
}

void ReportAgainstWire(benchmark::State& state, std::chrono::duration<double> spent, TUploadBytes bytes)
{
    const double perIteration = spent.count() / static_cast<double>(state.iterations());
    state.counters["host_bytes"] = static_cast<double>(bytes.host);
    state.counters["line_bytes"] = static_cast<double>(bytes.line);
    state.counters["wire_s"] = WireSeconds(bytes.line);
    state.counters["share_of_wire"] = perIteration / WireSeconds(bytes.line);
    state.counters["dots"] = benchmark::Counter(static_cast<double>(LogoWidth) * LogoHeight,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LogoData(benchmark::State& state)
{
    const std::vector<uint8_t> file = StripedBitmap(static_cast<int>(state.range(0)));
    const TUploadBytes bytes = UploadBytes(file);
    if (bytes.line == 0) {
        state.SkipWithError("the upload could not be prepared");
        return;
    }
    TLogo logo;
    logo.LoadFromMemory(file);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string text = logo.GetLogoData();
        benchmark::DoNotOptimize(text);
    }
    ReportAgainstWire(state, std::chrono::steady_clock::now() - start, bytes);
}
BENCHMARK(BM_LogoData)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

// What the logo upload's preparation does: decode the file, then convert.
void BM_LoadAndConvert(benchmark::State& state)
{
    const std::vector<uint8_t> file = StripedBitmap(static_cast<int>(state.range(0)));
    const TUploadBytes bytes = UploadBytes(file);
    if (bytes.line == 0) {
        state.SkipWithError("the upload could not be prepared");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TLogo logo;
        logo.LoadFromMemory(file);
        std::string text = logo.GetLogoData();
        benchmark::DoNotOptimize(text);
    }
    ReportAgainstWire(state, std::chrono::steady_clock::now() - start, bytes);
}
BENCHMARK(BM_LoadAndConvert)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelt

BENCHMARK_MAIN();
