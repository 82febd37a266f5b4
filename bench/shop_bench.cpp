// The shop case: N printers, each served at once by its own kelt-cli printing
// the complete sample ticket at 115200 bit/s (the emulators pace their bytes
// at that speed). The total time for N = 4 and 16 is set against N = 1: near
// 1 the wire is the limit; growing with N, the host is.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "ratio_run.h"
#include "sim/simulator.h"

extern char** environ;

namespace kelt {
namespace {

pid_t SpawnCli(const std::string& port)
{
    std::vector<std::string> args{KELT_CLI_PROGRAM, "--port", port, "--baud", "115200", "sample", "ticket", "--complete"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, KELT_CLI_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void BM_ShopOfPrinters(benchmark::State& state)
{
    const int printers = static_cast<int>(state.range(0));
    int failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<TSimulator>> sims;
        for (int i = 0; i < printers; ++i) {
            TSimOptions options;
            options.baud = 115200;
            options.pace = true;
            options.keepTraffic = false;
            sims.push_back(std::make_unique<TSimulator>(options));
            if (!sims.back()->Start()) {
                state.SkipWithError("the emulator did not start");
                return;
            }
        }
        state.ResumeTiming();
        std::vector<pid_t> children;
        for (const auto& sim : sims)
            children.push_back(SpawnCli(sim->SlavePath()));
        for (pid_t child : children) {
            int status = 0;
            if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ++failures;
        }
        state.PauseTiming();
        for (auto& sim : sims)
            sim->Stop();
        state.ResumeTiming();
    }
    if (failures > 0)
        state.SkipWithError("a kelt-cli run failed");
    state.counters["printers"] = printers;
}

BENCHMARK(BM_ShopOfPrinters)->Arg(1)->Arg(4)->Arg(16)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kelt

int main(int argc, char** argv)
{
    kelt::TRatioReporter reporter("printers", 1, "x_one_printer");
    return kelt::RunWithRatios(argc, argv, "kelt-shop-bench", reporter);
}
