// The traffic view's cost per exchange: 100,000 exchanges as the component
// reports them (command frame, ACK, answer frame, ACK), paired, decoded and
// appended to the view's model in the batches the view takes every 100 ms,
// with the model holding its last 10,000 rows. The time per row is set
// against the time the same exchange takes on the wire at 115200 bit/s
// (x_wire_time: how many times faster the view takes a row than the line
// carries it). Wall time, so the figure includes what the machine's load costs.

#include <benchmark/benchmark.h>

#include <chrono>

#include <QCoreApplication>

#include "app/traffic_view.h"
#include "control/charset.h"
#include "link/frame_format.h"

namespace kelt {
namespace {

constexpr double kWireBytesPerSecond = 115200.0 / 10.0;
constexpr int kExchanges = 100000;
constexpr int kBatch = 50;

std::string Word(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

void BM_AppendExchanges(benchmark::State& state)
{
    const std::string command = BuildExtendedFrame(
        0x81, {Word(0x0A02), Word(0x0010), "", "", "", "", ToPrinterCharset("Caf\xE9 con leche"), "10000", "1250",
               "2100", "", ""});
    const std::string answer =
        BuildExtendedFrame(0x81, {Word(0), Word(0xC081), Word(0x0A02), Word(0), Word(0x0010), "12500", "1"});
    const double wireSeconds = static_cast<double>(command.size() + answer.size() + 2) / kWireBytesPerSecond;

    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TTrafficModel model;
        TTrafficPairer pairer;
        int64_t time = 0;
        for (int done = 0; done < kExchanges; done += kBatch) {
            std::vector<TTrafficRecord> rows;
            for (int i = 0; i < kBatch; ++i) {
                TTrafficEvent event;
                event.exactTime = true;
                event.timeMs = time++;
                event.kind = TTrafficEventKind::FrameOut;
                event.bytes = command;
                pairer.Feed(event, rows);
                event.kind = TTrafficEventKind::AckIn;
                event.bytes.clear();
                pairer.Feed(event, rows);
                event.kind = TTrafficEventKind::FrameIn;
                event.bytes = answer;
                pairer.Feed(event, rows);
                event.kind = TTrafficEventKind::AckOut;
                event.bytes.clear();
                pairer.Feed(event, rows);
            }
            model.Append(std::move(rows));
        }
        benchmark::DoNotOptimize(model.rowCount());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRow = seconds / (static_cast<double>(state.iterations()) * kExchanges);
    state.SetItemsProcessed(state.iterations() * kExchanges);
    state.counters["us_per_row"] = perRow * 1e6;
    state.counters["us_wire_per_exchange"] = wireSeconds * 1e6;
    state.counters["x_wire_time"] = wireSeconds / perRow;
}
BENCHMARK(BM_AppendExchanges)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace kelt

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
