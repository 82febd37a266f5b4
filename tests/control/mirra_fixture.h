#pragma once
// A Mirra host control talking to the printer emulator over a pty, in sync
// mode, and helpers to spell what a command puts on the wire.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "control/mirra_host_control.h"
#include "link/link_types.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {

// A 16-bit word as its two bytes on the wire, high byte first.
inline std::string Word(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// The fields of a frame: code, extension, then the fields as received.
inline TFieldList Wire(uint16_t code, uint16_t extension, std::initializer_list<std::string> fields = {})
{
    TFieldList wire{Word(code), Word(extension)};
    wire.insert(wire.end(), fields.begin(), fields.end());
    return wire;
}

// Six empty replace-line fields appended to a frame.
inline TFieldList WithEmptyReplaceLines(TFieldList wire)
{
    wire.insert(wire.end(), 6, std::string());
    return wire;
}

// Texts "f1".."fn", so every field of a long document is told apart.
inline std::vector<std::string> Texts(int count, const char* prefix = "f")
{
    std::vector<std::string> texts;
    for (int i = 1; i <= count; ++i)
        texts.push_back(prefix + std::to_string(i));
    return texts;
}

class MirraLinkedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_.Start());
        control_ = MakeControl(dir_.File("registry.ini"));
        control_->Port().SetDeviceResolver([path = sim_.SlavePath()](TCommPort) { return path; });
        control_->SetBaudRate(br9600);
        control_->SetSyncMode(true);
        ASSERT_TRUE(control_->OpenPort());
    }
    void TearDown() override
    {
        control_.reset();
        sim_.Stop();
    }

    virtual std::unique_ptr<TFPMirraHostControl> MakeControl(const std::string& storePath)
    {
        return std::make_unique<TFPMirraHostControl>(storePath);
    }
    TFPMirraHostControl& Control() { return *control_; }
    TSimulator& Sim() { return sim_.Sim(); }
    size_t FramesReceived() { return Sim().Record().Frames().size(); }
    TFieldList LastReceivedFields() const { return sim_.LastReceivedFields(); }

private:
    TTempDir dir_;
    TSimHarness sim_;
    std::unique_ptr<TFPMirraHostControl> control_;
};

} // namespace kelt::testing
