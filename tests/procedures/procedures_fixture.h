#pragma once
// The printer procedures on a Mirra host control in sync mode, the way the
// command line runs them: every port mapped through the environment (none of
// them present unless the test puts the emulator there), the per-user
// settings in a temporary folder.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "control/mirra_host_control.h"
#include "device_map.h"
#include "procedures/printer_steps.h"
#include "scoped_settings.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {

// The fields of a frame: code and extension as their two bytes, then the fields.
inline TFieldList Wire(uint16_t code, uint16_t extension, std::initializer_list<std::string> fields = {})
{
    auto word = [](uint16_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; };
    TFieldList wire{word(code), word(extension)};
    wire.insert(wire.end(), fields.begin(), fields.end());
    return wire;
}

class ProceduresTest : public ::testing::Test {
protected:
    // The emulator's own speed.
    virtual int SimBaud() const { return 9600; }

    void SetUp() override
    {
        TSimOptions options;
        options.baud = SimBaud();
        sim_ = std::make_unique<TSimHarness>(options);
        ASSERT_TRUE(sim_->Start());
        config_ = std::make_unique<TEnvScope>("XDG_CONFIG_HOME", dir_.Path());
        devices_ = std::make_unique<TDeviceMapScope>(dir_.Path());
        fp_ = std::make_unique<TFPMirraHostControl>(StorePath());
        fp_->SetSyncMode(true);
        steps_ = std::make_unique<TPrinterSteps>(*fp_);
    }
    void TearDown() override
    {
        steps_.reset();
        fp_.reset();
        devices_.reset();
        config_.reset();
        sim_.reset();
    }

    // The emulator on a port; the component set to that port and speed.
    void PrinterOn(TCommPort port, TBaudRate baud)
    {
        devices_->Map(port, sim_->SlavePath());
        fp_->SetCommPort(port);
        fp_->SetBaudRate(baud);
    }

    TFPMirraHostControl& FP() { return *fp_; }
    TPrinterSteps& Steps() { return *steps_; }
    TSimulator& Sim() { return sim_->Sim(); }
    TDeviceMapScope& Devices() { return *devices_; }
    TFieldList LastReceivedFields() const { return sim_->LastReceivedFields(); }
    size_t FramesReceived() { return Sim().Record().Frames().size(); }
    const std::string& SimPath() const { return sim_->SlavePath(); }
    // The per-user store the component keeps its port and speed in.
    std::string StorePath() const { return dir_.File("registry.ini"); }

private:
    TTempDir dir_;
    std::unique_ptr<TSimHarness> sim_;
    std::unique_ptr<TEnvScope> config_;
    std::unique_ptr<TDeviceMapScope> devices_;
    std::unique_ptr<TFPMirraHostControl> fp_;
    std::unique_ptr<TPrinterSteps> steps_;
};

} // namespace kelt::testing
