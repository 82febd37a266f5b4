// The bench of printers against 16 paced kelt-sim programs at 9600 bit/s, set
// against one printer alone in the same run: a batch of clock and lines, and
// a refresh of every printer's status and clock. Each printer works on its
// own worker, so near 1 the wire is the limit; growing with N, the host is.

#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <mutex>

#include "printers/batch_procedures.h"
#include "printers/printer_run.h"
#include "printers/printer_status.h"
#include "printers/printer_worker.h"
#include "ratio_run.h"
#include "sim_processes.h"

namespace kelt {
namespace {

// Every emulator paces its line at this speed, and Entries hands each printer br9600 to match, so
// changing one means changing the other.
constexpr int kLineSpeed = 9600;

// Gives one entry per emulator link, in the order of sims.Links(), named "Caja 1", "Caja 2" and
// onward, each on the Extended protocol.
std::vector<TPrinterEntry> Entries(const TSimProcesses& sims)
{
    std::vector<TPrinterEntry> printers;
    for (size_t i = 0; i < sims.Links().size(); ++i)
        printers.push_back({"Caja " + std::to_string(i + 1), sims.Links()[i], br9600, protocol_Extended, {}});
    return printers;
}

// Each benchmark keeps its emulators in its own subfolder of a single folder for this process,
// which main removes after all runs.
std::filesystem::path Folder(const char* what)
{
    return std::filesystem::temp_directory_path() / ("kelt-printer-bench-" + std::to_string(getpid())) / what;
}

void BM_ClockAndLines(benchmark::State& state)
{
    const int printers = static_cast<int>(state.range(0));
    // The emulators start once per argument, outside the timed loop, so their start-up is not
    // counted.
    TSimProcesses sims(printers, kLineSpeed, Folder("batch"));
    if (!sims.Ready()) {
        state.SkipWithError("the emulators did not start");
        return;
    }
    TBatchInputs inputs;
    for (int i = 0; i < kConfigLineCount; ++i)
        inputs.lines[static_cast<size_t>(i)] = "^eLinea " + std::to_string(i + 1) + " de la sucursal";
    const std::vector<TBatchProcedure> procedures = {TBatchProcedure::Clock, TBatchProcedure::Lines};
    // Counted over every iteration and every printer; one failed step marks the whole benchmark
    // skipped once the loop ends.
    int failures = 0;
    for (auto _ : state) {
        // Workers for different printers run at once and any of them may add to failures, so each
        // increment takes this lock.
        std::mutex lock;
        TPrinterRun run(Entries(sims), 0, [&](TPrinterSession& session, size_t) {
            for (const TBatchRecord& record : RunBatchOnPrinter(session, procedures, inputs))
                if (record.outcome != TStepOutcome::Ok) {
                    std::lock_guard guard(lock);
                    ++failures;
                }
        });
        run.Start();
        run.WaitFor(std::chrono::minutes(5));
    }
    if (failures > 0)
        state.SkipWithError("a printer did not take the batch");
    state.counters["printers"] = printers;
}

void BM_Refresh(benchmark::State& state)
{
    const int printers = static_cast<int>(state.range(0));
    TSimProcesses sims(printers, kLineSpeed, Folder("refresh"));
    if (!sims.Ready()) {
        state.SkipWithError("the emulators did not start");
        return;
    }
    int failures = 0;
    for (auto _ : state) {
        std::mutex lock;
        TPrinterRun run(Entries(sims), 0, [&](TPrinterSession& session, size_t) {
            const TPrinterStatus status = ReadPrinterStatus(session);
            // A refresh fails when the printer gave no answer or gave no clock, even if it
            // answered.
            if (!status.answered || !status.printerClock) {
                std::lock_guard guard(lock);
                ++failures;
            }
        });
        run.Start();
        run.WaitFor(std::chrono::minutes(1));
    }
    if (failures > 0)
        state.SkipWithError("a printer did not answer");
    state.counters["printers"] = printers;
}

// Arg(1) runs the lone printer that the ratio reporter uses as the reference for the 16-printer
// run.
BENCHMARK(BM_ClockAndLines)->Arg(1)->Arg(16)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Refresh)->Arg(1)->Arg(16)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kelt

int main(int argc, char** argv)
{
    // Results are matched on the "printers" counter both benchmarks set, and each is divided by
    // its run with printers equal to 1 and reported as x_one_printer.
    kelt::TRatioReporter reporter("printers", 1, "x_one_printer");
    const int result = kelt::RunWithRatios(argc, argv, "kelt-printer-bench", reporter);
    // The error_code overload keeps a missing or unremovable folder from throwing, so the run's
    // result is still returned.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                    ("kelt-printer-bench-" + std::to_string(getpid())),
                                ec);
    return result;
}
