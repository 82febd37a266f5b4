/*
 * Runs each printer procedure test against the emulator at 115200 baud, reached over its
 * pseudo-terminal, and lets the test read back what the emulator received and what it printed.
 * SetUp order matters: the harness starts first so its slave path exists. Next come the command
 * recorder, the fixed clock and the timeout scope. Then the host control is created, pointed at
 * the slave path, set to 115200 and sync mode, and wrapped in printer steps, and the port is
 * opened last. TearDown undoes this in reverse, so nothing outlives what it was built on, and the
 * temporary folder holding the paper and store files goes last.
 */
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
#include "received_commands.h"
#include "scoped_settings.h"
#include "sim/printer_state.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {

class ProcedureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSimOptions options = AtLineSpeed(115200);
        options.paperPath = dir_.File("paper.txt");
        sim_ = std::make_unique<TSimHarness>(options);
        ASSERT_TRUE(sim_->Start());
        // Built only after Start succeeded, since it reads from the running emulator.
        received_ = std::make_unique<TReceivedCommands>(Sim());
        // 15 May 2024, 10:30:00.
        Sim().Printer().SetClock([] { return std::chrono::system_clock::time_point(std::chrono::seconds(1715769000)); });
        timeouts_ = std::make_unique<TTimeoutScope>(1000);
        fp_ = std::make_unique<TFPMirraHostControl>(dir_.File("registry.ini"));
        // Whatever port the control asks for, the resolver returns the harness slave path,
        // captured by value, so the test needs no port mapping.
        fp_->Port().SetDeviceResolver([path = sim_->SlavePath()](TCommPort) { return path; });
        fp_->SetBaudRate(br115200);
        fp_->SetSyncMode(true);
        steps_ = std::make_unique<TPrinterSteps>(*fp_);
        // Opened only after speed, sync mode and steps are set; a failure stops the test and shows
        // the control's own error text.
        ASSERT_TRUE(fp_->OpenPort()) << fp_->LastErrorMsg();
    }
    void TearDown() override
    {
        // The steps go before the control they were built from, and the control goes before the
        // emulator is stopped.
        steps_.reset();
        fp_.reset();
        // sim_ is null if SetUp never got as far as creating it.
        if (sim_)
            sim_->Stop();
        timeouts_.reset();
    }

    TSimulator& Sim() { return sim_->Sim(); }
    TFPMirraHostControl& FP() { return *fp_; }
    TPrinterSteps& Steps() { return *steps_; }

    // Everything received since the last Forget().
    std::vector<TReceived> Received() const { return received_->Received(); }
    std::vector<uint16_t> ReceivedCodes() const { return received_->Codes(); }
    void Forget() { received_->Forget(); }

    std::string Paper() const
    {
        // Binary mode returns the printed bytes unchanged, with no line-ending translation.
        std::ifstream in(dir_.File("paper.txt"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared before the owned objects, so it is destroyed after them and their files stay in
    // place while they shut down.
    TTempDir dir_;

private:
    std::unique_ptr<TSimHarness> sim_;
    std::unique_ptr<TTimeoutScope> timeouts_;
    std::unique_ptr<TFPMirraHostControl> fp_;
    std::unique_ptr<TPrinterSteps> steps_;
    std::unique_ptr<TReceivedCommands> received_;
};

} // namespace kelt::testing
