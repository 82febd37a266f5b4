// The traffic decoder: frames and whole traffic logs turned into rows, in
// frame bytes per second, set against the time those bytes take on the wire
// at 115200 bit/s (x_wire_speed: how many lines the decoder could follow).

#include <benchmark/benchmark.h>

#include "control/charset.h"
#include "link/frame_format.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_pairer.h"

namespace kelt {
namespace {

constexpr double kWireBytesPerSecond = 115200.0 / 10.0;

std::string Word(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// A ticket line with accented text, and its answer.
std::string ItemCommand(uint8_t sequence)
{
    return BuildExtendedFrame(sequence, {Word(0x0A02), Word(0x0010), "Extra 1", "Extra 2", "", "",
                                         ToPrinterCharset("Caf\xE9 con leche y medialunas"), "10000", "1250",
                                         "2100", "", ""});
}

std::string ItemAnswer(uint8_t sequence)
{
    return BuildExtendedFrame(sequence, {Word(0x0000), Word(0xC081), Word(0x0A02), Word(0), Word(0x0010),
                                         "12500", "1"});
}

void Count(benchmark::State& state, size_t wireBytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(wireBytes));
    state.counters["x_wire_speed"] =
        benchmark::Counter(static_cast<double>(wireBytes) / kWireBytesPerSecond, benchmark::Counter::kIsRate);
}

void BM_DecodeFrames(benchmark::State& state)
{
    const std::string command = ItemCommand(0x81), answer = ItemAnswer(0x81);
    size_t bytes = 0;
    for (auto _ : state) {
        TDecodedFrame c = DecodeFrame(command, TTrafficDirection::Out);
        TDecodedFrame a = DecodeFrame(answer, TTrafficDirection::In);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(a);
        bytes += command.size() + answer.size();
    }
    Count(state, bytes);
}
BENCHMARK(BM_DecodeFrames);

// A log of a thousand exchanges as the link writes it, read and paired.
void BM_DecodeTrafficLog(benchmark::State& state)
{
    std::string log = "24/05/2024\r\n10:00:00 : Comienzo log\r\n10:00:00 : Abrir puerto\r\n";
    size_t wireBytes = 0;
    for (int i = 0; i < 1000; ++i) {
        const uint8_t sequence = static_cast<uint8_t>(0x81 + i % 127);
        const std::string command = ItemCommand(sequence), answer = ItemAnswer(sequence);
        log += "10:00:01 : [OUT] " + HexBytes(command) + "\r\n10:00:01 : [IN] ACK\r\n";
        log += "10:00:01 : [IN] " + HexBytes(answer) + "\r\n10:00:01 : [OUT] ACK\r\n";
        wireBytes += command.size() + answer.size() + 2;
    }
    log += "10:00:02 : Fin log\r\n";
    size_t bytes = 0;
    for (auto _ : state) {
        auto rows = DecodeTrafficLog(log);
        benchmark::DoNotOptimize(rows);
        bytes += wireBytes;
    }
    Count(state, bytes);
}
BENCHMARK(BM_DecodeTrafficLog)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelt
BENCHMARK_MAIN();
