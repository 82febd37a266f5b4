// Frame building (encode every field, escape, checksum) and answer parsing,
// in bytes per second, each set against the bytes' time on the wire at
// 115200 bit/s so the figure says how far the host is from being the bottleneck.

#include <benchmark/benchmark.h>

#include "link/answer_parser.h"
#include "link/comm_port_control.h"
#include "link/frame_format.h"

namespace kelt {
namespace {

constexpr double kWireBytesPerSecond = 115200.0 / 10.0;

// A full-size command: a ticket line with binary fields and text.
TFieldList TypicalCommand()
{
    TFieldList fields = {"x'0A02'", "x'0000'"};
    for (int i = 0; i < 40; ++i)
        fields.push_back("Item " + std::to_string(i) + " x'1C1B'\xE9 descripcion larga");
    return fields;
}

void BM_BuildFrame(benchmark::State& state)
{
    const TFieldList fields = TypicalCommand();
    size_t bytes = 0;
    for (auto _ : state) {
        TFieldList encoded;
        for (const auto& f : fields) {
            std::string e;
            size_t length;
            TCommPortControl::EncodeField(f, protocol_Extended, e, length);
            encoded.push_back(std::move(e));
        }
        std::string frame = BuildFrame(0x81, encoded);
        bytes += frame.size();
        benchmark::DoNotOptimize(frame);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["x_wire_speed"] = benchmark::Counter(
        static_cast<double>(bytes) / kWireBytesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildFrame);

class NullLine : public TAnswerParser::Listener {
public:
    void Notify(uint32_t) override {}
    bool WriteHandshake(uint8_t) override { return true; }
};

void BM_ParseAnswer(benchmark::State& state)
{
    TFieldList fields = {std::string("\x00\x10", 2), std::string("\x06\x00", 2), "\x0A\x01",
                         std::string("\x00\x00", 2), std::string("\x00\x00", 2)};
    for (int i = 0; i < 30; ++i)
        fields.push_back("Campo de respuesta " + std::to_string(i) + "\x1C\x02");
    const std::string answer = std::string("\x06\x12", 2) + BuildExtendedFrame(0x81, fields);
    std::vector<uint8_t> buffer(answer.begin(), answer.end());

    NullLine line;
    TAnswerParser parser(line);
    parser.SetSentSequence(0x81);
    size_t bytes = 0;
    for (auto _ : state) {
        parser.Reset();
        auto r = parser.Parse(buffer.data(), 0, buffer.size());
        benchmark::DoNotOptimize(r);
        bytes += buffer.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // How many times faster than the line delivers the bytes.
    state.counters["x_wire_speed"] = benchmark::Counter(
        static_cast<double>(bytes) / kWireBytesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseAnswer);

} // namespace
} // namespace kelt

BENCHMARK_MAIN();
