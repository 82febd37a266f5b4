// The window never freezes: the longest stall of the workbench's event loop
// while "Banco de impresoras" runs a batch of clock and lines on 16 paced
// kelt-sim programs at 9600 bit/s (the goal is under 50 ms), against the same
// probe on an idle window in the same run. A timer every millisecond stands
// for the technician's clicks; the longest gap between two of its turns,
// less the millisecond, is the stall.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include "app/bench/printer_bench_form.h"
#include "app/main_form.h"
#include "platform/user_store.h"
#include "printers/printer_list.h"
#include "sim_processes.h"

namespace kelt {
namespace {

// The longest gap between turns of a 1 ms timer while the loop runs until done.
class TStallProbe {
public:
    TStallProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0)
                longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void Start()
    {
        longest_ = 0;
        last_ = -1;
        clock_.start();
        timer_.start();
    }
    double StallMs()
    {
        timer_.stop();
        return std::max(0.0, static_cast<double>(longest_) / 1e6 - 1.0);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
};

void BM_IdleWindow(benchmark::State& state)
{
    TMainForm form;
    form.show();
    TStallProbe probe;
    double stall = 0;
    for (auto _ : state) {
        probe.Start();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        stall = std::max(stall, probe.StallMs());
    }
    state.counters["printers"] = 0;
    state.counters["longest_stall_ms"] = stall;
}

void BM_WindowDuringBatch(benchmark::State& state)
{
    const int printers = static_cast<int>(state.range(0));
    TSimProcesses sims(printers, 9600,
                       std::filesystem::temp_directory_path() / ("kelt-stall-bench-" + std::to_string(getpid())));
    if (!sims.Ready()) {
        state.SkipWithError("the emulators did not start");
        return;
    }
    std::vector<TPrinterEntry> list;
    for (size_t i = 0; i < sims.Links().size(); ++i)
        list.push_back({"Caja " + std::to_string(i + 1), sims.Links()[i], br9600, protocol_Extended, {}});
    TUserStore store;
    if (!store.Load() || !StorePrinterList(store, list) || !store.Save()) {
        state.SkipWithError("the printer list could not be stored");
        return;
    }

    TMainForm form;
    form.show();
    TPrinterBenchForm* bench = form.BenchForm();
    bench->show();
    bench->chkAll->click();
    bench->chkClock->click();
    bench->chkLines->click();
    TStallProbe probe;
    double stall = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(bench, &TPrinterBenchForm::WorkEnded, &loop, &QEventLoop::quit);
        probe.Start();
        bench->btnRun->click();
        loop.exec();
        stall = std::max(stall, probe.StallMs());
    }
    int failed = 0;
    for (const TBatchRecord& record : bench->LastRecords())
        failed += record.outcome != TStepOutcome::Ok;
    if (failed > 0 || bench->LastRecords().size() != static_cast<size_t>(2 * printers))
        state.SkipWithError("the batch did not go through on every printer");
    state.counters["printers"] = printers;
    state.counters["longest_stall_ms"] = stall;
    state.counters["of_50ms_goal"] = stall / 50.0;
}

BENCHMARK(BM_IdleWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowDuringBatch)->Arg(16)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kelt

int main(int argc, char** argv)
{
    // A window of its own, in a throw-away home: nothing of the user's is touched.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("kelt-stall-home-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "config");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(home);
    int result = 0;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::filesystem::current_path(cwd);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return result;
}
