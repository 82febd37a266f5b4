/*
 * Wraps one TSimulator so a test can hand commands straight to its command table and read each
 * answer, with no frames or serial line in between. Construction creates the folder and paper path
 * first, then builds the simulator with pacing off, then points the printer's clock at a seconds
 * counter that only Advance moves. A table of TStep values can be played through RunAll, which
 * stops at the first refusal.
 */
#pragma once
// An emulated Mirra printer driven through its command table, with a clock
// the test turns and a paper file in a temporary folder.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/simulator.h"
#include "temp_dir.h"

namespace kelt {

// 15 May 2024, 10:30:00.
constexpr int64_t kStartSeconds = 1715769000;

struct TStep {
    uint16_t code;
    uint16_t extension = 0;
    TFieldList data = {};
};

// The close commands in these tests take six fields; TFieldList(6) makes all six empty, so no line
// is replaced.
inline TFieldList NoReplaceLines()
{
    return TFieldList(6);
}

// a is taken by value, so the caller's list is left alone and the copy is extended and returned.
inline TFieldList Concat(TFieldList a, const TFieldList& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MirraSim {
public:
    // paperPath_ is assigned inside sim_'s initializer; this works only because dir_ and
    // paperPath_ are declared before sim_ and so are already built.
    explicit MirraSim(uint16_t fiscalStatus = kDefaultFiscalStatus)
        : sim_(Options(fiscalStatus, paperPath_ = dir_.File("paper.txt")))
    {
        sim_.Printer().SetClock([this] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(seconds_.load()));
        });
    }

    TSimAnswer Run(uint16_t code, uint16_t extension = 0, TFieldList data = {})
    {
        TSimCommand command;
        // Every command gets sequence 0x81, since Dispatch is called directly and no retries are
        // tracked.
        command.sequence = 0x81;
        command.code = code;
        command.extension = extension;
        command.codeValid = true;
        command.data = std::move(data);
        return sim_.Commands().Dispatch(command);
    }
    TSimAnswer Run(const TStep& step) { return Run(step.code, step.extension, step.data); }
    uint16_t Code(const TStep& step) { return Run(step).returnCode; }

    // Runs every step; the first refusal fails the test with its step.
    ::testing::AssertionResult RunAll(const std::vector<TStep>& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i) {
            const TSimAnswer answer = Run(steps[i]);
            if (answer.returnCode != 0) {
                char text[96];
                // The index counts from zero, e.g. "step 2 (command 0x0A02) answered 0x0A01".
                std::snprintf(text, sizeof text, "step %zu (command 0x%04X) answered 0x%04X", i, steps[i].code,
                              answer.returnCode);
                return ::testing::AssertionFailure() << text;
            }
        }
        return ::testing::AssertionSuccess();
    }

    void Advance(std::chrono::seconds by) { seconds_ += by.count(); }

    std::string PaperFile() const
    {
        // When nothing was printed the file cannot be read, and the result is the empty string
        // that the no-print tests expect.
        std::ifstream in(paperPath_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TSimulator& Sim() { return sim_; }
    TPrinterState& Printer() { return sim_.Printer(); }
    uint16_t Fiscal() const { return const_cast<TSimulator&>(sim_).FiscalStatus(); }

private:
    static TSimOptions Options(uint16_t fiscalStatus, const std::string& paper)
    {
        // The emulator's own logic: no line behind it to pace.
        TSimOptions options;
        options.pace = false;
        options.baud = 9600;
        options.fiscalStatus = fiscalStatus;
        options.paperPath = paper;
        return options;
    }

    // Declaration order is construction order: dir_, paperPath_ and seconds_ must stay above sim_,
    // which uses them while it is built.
    TTempDir dir_;
    std::string paperPath_;
    std::atomic<int64_t> seconds_{kStartSeconds};
    TSimulator sim_;
};

} // namespace kelt
