#pragma once
// Runs of one benchmark set against the run that stands for the baseline,
// compared in the same process: each run's real time over the baseline's is
// printed as a counter beside it.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kelt {

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // The baseline is the run whose counter `key` equals baselineValue; it
    // must be reported before the runs set against it.
    TRatioReporter(std::string key, double baselineValue, std::string ratioName)
        : key_(std::move(key)), baselineValue_(baselineValue), ratioName_(std::move(ratioName))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            const double seconds = run.GetAdjustedRealTime();
            if (run.counters.at(key_) == baselineValue_)
                baseline_ = seconds;
            if (baseline_ > 0)
                run.counters[ratioName_] = seconds / baseline_;
        }
        ConsoleReporter::ReportRuns(shown);
    }

private:
    std::string key_;
    double baselineValue_;
    std::string ratioName_;
    double baseline_ = 0;
};

// Runs the registered benchmarks with the reporter, in a settings folder of
// their own so that they never touch the workbench's.
inline int RunWithRatios(int argc, char** argv, const std::string& name, TRatioReporter& reporter)
{
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
    return 0;
}

} // namespace kelt
