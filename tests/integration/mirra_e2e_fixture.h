#pragma once
// The Mirra host control, in sync mode, talking to the printer emulator over a
// pty the way the workbench reaches it: port Com1 mapped by KELT_DEVICE_COM1,
// the per-user settings in a temporary folder. The emulator prints to a paper
// file there and runs on a clock the test holds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "control/mirra_host_control.h"
#include "link/link_timeouts.h"
#include "platform/serial_device.h"
#include "scoped_settings.h"
#include "sim_harness.h"
#include "temp_dir.h"
#include "paper_lines.h"

namespace kelt::testing {

// 15 May 2024, 10:30:00.
constexpr int64_t kE2eStartSeconds = 1715769000;

// One call the workbench makes, and the name the control gives the command it
// sent (nullptr: the call only stores settings and sends nothing).
struct THostStep {
    const char* command;
    std::function<bool(TFPMirraHostControl&)> call;
};

class MirraEndToEnd : public ::testing::Test {
protected:
    // Both ends of the paced line; fast where the speed is not the point.
    virtual TBaudRate LineBaud() const { return br115200; }

    void SetUp() override
    {
        // Nothing here should wait; a lost answer fails in a second, not in 3.5.
        savedTimeouts_ = LinkTimeouts();
        TLinkTimeouts shorter = savedTimeouts_;
        shorter.readMs = 1000;
        SetLinkTimeouts(shorter);

        TSimOptions options = AtLineSpeed(BitsPerSecondFor(LineBaud()));
        options.paperPath = PaperPath();
        sim_ = std::make_unique<TSimHarness>(options);
        ASSERT_TRUE(sim_->Start());
        sim_->Sim().Printer().SetClock([this] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(seconds_.load()));
        });

        config_ = std::make_unique<TEnvScope>("XDG_CONFIG_HOME", dir_.Path());
        device_ = std::make_unique<TEnvScope>("KELT_DEVICE_COM1", sim_->SlavePath());
        control_ = std::make_unique<TFPMirraHostControl>(dir_.File("registry.ini"));
        control_->SetCommPort(Com1);
        control_->SetBaudRate(LineBaud());
        control_->SetSyncMode(true);
        ASSERT_TRUE(control_->OpenPort()) << control_->LastErrorMsg();
    }

    void TearDown() override
    {
        control_.reset();
        device_.reset();
        config_.reset();
        if (sim_)
            sim_->Stop();
        sim_.reset();
        SetLinkTimeouts(savedTimeouts_);
    }

    TFPMirraHostControl& Control() { return *control_; }
    TSimulator& Sim() { return sim_->Sim(); }
    void Advance(std::chrono::seconds by) { seconds_ += by.count(); }

    // Runs one step; a command must be sent and answered with 0.
    ::testing::AssertionResult Run(const THostStep& step)
    {
        const size_t framesBefore = Sim().Record().Frames().size();
        if (!step.call(Control()))
            return ::testing::AssertionFailure() << Describe(step) << " failed: " << Control().LastErrorMsg();
        const size_t framesSent = Sim().Record().Frames().size() - framesBefore;
        if (!step.command) {
            if (framesSent != 0)
                return ::testing::AssertionFailure() << "a settings call sent " << framesSent << " frames";
            return ::testing::AssertionSuccess();
        }
        if (framesSent != 1)
            return ::testing::AssertionFailure() << Describe(step) << " sent " << framesSent << " frames";
        if (Control().ReturnCode() != 0)
            return ::testing::AssertionFailure() << Describe(step) << " answered " << Hex(Control().ReturnCode())
                                                 << " \"" << Control().ReturnCodeMsg() << "\"";
        if (Control().ReturnCodeMsg() != "Resultado exitoso")
            return ::testing::AssertionFailure() << Describe(step) << ": ReturnCodeMsg \""
                                                 << Control().ReturnCodeMsg() << "\"";
        if (Control().LastCommandMsg() != step.command)
            return ::testing::AssertionFailure() << "LastCommandMsg \"" << Control().LastCommandMsg()
                                                 << "\", expected \"" << step.command << "\"";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult RunAll(const std::vector<THostStep>& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i)
            if (auto result = Run(steps[i]); !result)
                return result << " (step " << i << ")";
        return ::testing::AssertionSuccess();
    }

    // The paper file from here on.
    void MarkPaper() { paperMark_ = PaperFile().size(); }
    std::string NewPaper() const
    {
        const std::string all = PaperFile();
        return paperMark_ < all.size() ? all.substr(paperMark_) : std::string();
    }

private:
    static std::string Hex(uint16_t value)
    {
        char text[8];
        std::snprintf(text, sizeof text, "0x%04X", value);
        return text;
    }
    static std::string Describe(const THostStep& step)
    {
        return step.command ? std::string("\"") + step.command + "\"" : std::string("a settings call");
    }
    std::string PaperPath() const { return dir_.File("paper.txt"); }
    std::string PaperFile() const
    {
        std::ifstream in(PaperPath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TTempDir dir_;
    TLinkTimeouts savedTimeouts_;
    std::atomic<int64_t> seconds_{kE2eStartSeconds};
    std::unique_ptr<TSimHarness> sim_;
    std::unique_ptr<TEnvScope> config_;
    std::unique_ptr<TEnvScope> device_;
    std::unique_ptr<TFPMirraHostControl> control_;
    size_t paperMark_ = 0;
};

} // namespace kelt::testing
