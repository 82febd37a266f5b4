#pragma once
// A host control of a family of its own for the tests, with its settings in a
// temporary folder, optionally wired to the printer emulator over a pty.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "control/custom_control.h"
#include "link_printers.h"
#include "scoped_settings.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {

// A few rows of the Mirra family's tables, enough to tell a lookup from a fallback.
inline constexpr TMessageEntry kTestReturnCodes[] = {
    {0x0101, "Comando inválido para el estado actual"},
    {0x0202, "Comando inválido"},
    {0x0304, "Falta de papel"},
};
inline constexpr TMessageEntry kTestCommandNames[] = {
    {0x0001, "Obtener estado"},
    {0x0204, "Ripple test"},
    {0x0A01, "Abrir tique"},
};

class TTestHostControl : public TFPCustomControl {
public:
    explicit TTestHostControl(std::string storePath) : TFPCustomControl(std::move(storePath))
    {
        SetReturnCodeTable(kTestReturnCodes);
        SetCommandNameTable(kTestCommandNames);
    }
    TDocument GetDocument() const override { return dctNothing; }
    TFiscalSubStates GetFiscalSubStates() const override { return fsNothing; }
    const char* ClassName() const override { return className; }

    const char* className = "TFPTestHostControl";
};

// Handles the control's window messages until done() or the limit.
inline bool DispatchUntil(TFPCustomControl& control, const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        control.Window()->DispatchOne(std::chrono::milliseconds(20));
    }
    return true;
}

// The emulator and a control that reaches it as Com1, in sync mode, Extended
// protocol at 9600 bit/s.
class TLinkedControlTest : public ::testing::Test {
protected:
    static constexpr int kShortReadMs = 400;

    void SetUp() override
    {
        ASSERT_FALSE(dir_.Path().empty());
        ASSERT_TRUE(sim_.Start());
        control_ = MakeControl();
    }
    void TearDown() override
    {
        control_.reset();
        sim_.Stop();
    }

    std::unique_ptr<TTestHostControl> MakeControl()
    {
        auto control = std::make_unique<TTestHostControl>(dir_.File("registry.ini"));
        control->Port().SetDeviceResolver([path = sim_.SlavePath()](TCommPort) { return path; });
        control->SetBaudRate(br9600);
        control->SetProtocolType(protocol_Extended);
        control->SetSyncMode(true);
        return control;
    }

    // Destroys the control and puts a fresh one in its place.
    void RecreateControl()
    {
        control_.reset();
        control_ = MakeControl();
    }

    TTestHostControl& Control() { return *control_; }
    TSimulator& Sim() { return sim_.Sim(); }
    TSimDiagnostics& Diagnostics() { return Sim().Diagnostics(); }
    const TTempDir& Dir() const { return dir_; }

    TFieldList LastReceivedFields() const { return sim_.LastReceivedFields(); }

private:
    TTempDir dir_;
    TSimHarness sim_;
    std::unique_ptr<TTestHostControl> control_;
};

} // namespace kelt::testing
