#pragma once
// A printer procedure's world: the Mirra host control in sync mode with its
// printer steps, talking to the emulator over a pseudo-terminal; what the
// emulator received is read back as command codes and fields.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"
#include "scoped_settings.h"
#include "sim/printer_state.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {

// A command as the emulator received it: its code and its data fields (the
// extension word apart).
struct TReceived {
    uint16_t code = 0;
    uint16_t extension = 0;
    std::vector<std::string> data;
    bool operator==(const TReceived&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TReceived& r)
{
    char head[32];
    std::snprintf(head, sizeof head, "%04X/%04X", r.code, r.extension);
    out << head;
    for (const std::string& field : r.data)
        out << " [" << field << "]";
    return out;
}

inline uint16_t Word(const std::string& field)
{
    if (field.size() != 2)
        return 0xFFFF;
    return static_cast<uint16_t>(static_cast<uint8_t>(field[0]) << 8 | static_cast<uint8_t>(field[1]));
}

class ProcedureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSimOptions options;
        options.paperPath = dir_.File("paper.txt");
        sim_ = std::make_unique<TSimHarness>(options);
        ASSERT_TRUE(sim_->Start());
        // 15 May 2024, 10:30:00.
        Sim().Printer().SetClock([] { return std::chrono::system_clock::time_point(std::chrono::seconds(1715769000)); });
        timeouts_ = std::make_unique<TTimeoutScope>(1000);
        fp_ = std::make_unique<TFPMirraHostControl>(dir_.File("registry.ini"));
        fp_->Port().SetDeviceResolver([path = sim_->SlavePath()](TCommPort) { return path; });
        fp_->SetBaudRate(br9600);
        fp_->SetSyncMode(true);
        steps_ = std::make_unique<TPrinterSteps>(*fp_);
        ASSERT_TRUE(fp_->OpenPort()) << fp_->LastErrorMsg();
    }
    void TearDown() override
    {
        steps_.reset();
        fp_.reset();
        if (sim_)
            sim_->Stop();
        timeouts_.reset();
    }

    TSimulator& Sim() { return sim_->Sim(); }
    TFPMirraHostControl& FP() { return *fp_; }
    TPrinterSteps& Steps() { return *steps_; }

    // Everything received since the last Forget().
    std::vector<TReceived> Received()
    {
        std::vector<TReceived> out;
        const auto frames = Sim().Record().Frames();
        for (size_t i = mark_; i < frames.size(); ++i) {
            const TFieldList& f = frames[i].fields;
            if (f.size() < 2)
                continue;
            out.push_back({Word(f[0]), Word(f[1]), std::vector<std::string>(f.begin() + 2, f.end())});
        }
        return out;
    }
    std::vector<uint16_t> ReceivedCodes()
    {
        std::vector<uint16_t> codes;
        for (const TReceived& r : Received())
            codes.push_back(r.code);
        return codes;
    }
    void Forget() { mark_ = Sim().Record().Frames().size(); }

    std::string Paper() const
    {
        std::ifstream in(dir_.File("paper.txt"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TTempDir dir_;

private:
    std::unique_ptr<TSimHarness> sim_;
    std::unique_ptr<TTimeoutScope> timeouts_;
    std::unique_ptr<TFPMirraHostControl> fp_;
    std::unique_ptr<TPrinterSteps> steps_;
    size_t mark_ = 0;
};

} // namespace kelt::testing
