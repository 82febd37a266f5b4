// The cancel commands stop a running operation of their own kind only, and
// send their command in any case.

#include <gtest/gtest.h>

#include <chrono>

#include "link/operation.h"
#include "mirra_fixture.h"

namespace kelt::testing {
namespace {

// Makes the protected RunningOperationIs and StartNamedOperation public, so the test can start an
// operation under a chosen name and ask which one is running.
class TOperationsControl : public TFPMirraHostControl {
public:
    using TFPMirraHostControl::TFPMirraHostControl;
    using TFPMirraHostControl::RunningOperationIs;
    using TFPMirraHostControl::StartNamedOperation;
};

// Pumps the control's window one message at a time, waiting up to 20 ms for each, until the state
// is Idle; returns false after 10 s.
bool DispatchUntilIdle(TFPCustomControl& control)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (control.State() != EFP_S_Idle) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        control.Window()->DispatchOne(std::chrono::milliseconds(20));
    }
    return true;
}

class MirraCancel : public MirraLinkedTest {
protected:
    // SetUp builds the control through this override, which is what makes the test's static_cast
    // to TOperationsControl valid.
    std::unique_ptr<TFPMirraHostControl> MakeControl(const std::string& storePath) override
    {
        return std::make_unique<TOperationsControl>(storePath);
    }
};

TEST_F(MirraCancel, CancelLogoLoadStopsTheUploadButCancelScanDoesNot)
{
    auto& control = static_cast<TOperationsControl&>(Control());
    // Command 0x0530 is made to take 1500 ms, so the operation is still running when the cancels
    // arrive.
    Sim().SetCommandWorkTime(0x0530, TWorkTime{1500, 100});
    control.SetSyncMode(false);
    const size_t before = FramesReceived();
    ASSERT_TRUE(control.StartNamedOperation(
        "TLogoOperation", std::make_unique<TCommandOperation>(TFieldList{WordLiteral(0x0530), WordLiteral(0)})));
    // Waiting for the frame shows that the operation has already put its command on the line.
    ASSERT_TRUE(Sim().Record().WaitForFrames(before + 1, std::chrono::seconds(5)));
    EXPECT_TRUE(control.RunningOperationIs("TLogoOperation"));

    EXPECT_FALSE(control.CmdCancelScan());  // not its kind: the upload keeps the line
    EXPECT_EQ(control.LastError(), EFP_E_OperationInProgress);
    EXPECT_TRUE(control.RunningOperationIs("TLogoOperation"));

    ASSERT_TRUE(control.CmdCancelLogoLoad());
    ASSERT_TRUE(DispatchUntilIdle(control));
    EXPECT_FALSE(control.RunningOperationIs("TLogoOperation"));
    // The cancel sends its own command, 0x0533 with extension 0, which is the last frame the
    // emulator receives.
    EXPECT_EQ(LastReceivedFields(), Wire(0x0533, 0));
}

} // namespace
} // namespace kelt::testing
