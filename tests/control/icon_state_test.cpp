// The icon state the status monitor and the status bar show, driven by the
// emulator's status words.

#include <gtest/gtest.h>

#include "control/icon_state.h"
#include "host_control_fixture.h"

namespace kelt::testing {
namespace {

// One row: the printer and fiscal status words the emulator reports, a return code to force (0
// means none), and the icon expected after one status command.
struct IconCase {
    const char* name;
    uint16_t printer;
    uint16_t fiscal;
    uint16_t returnCode;
    TIconState expected;
};

class IconStateFromPrinter : public TLinkedControlTest, public ::testing::WithParamInterface<IconCase> {};

// Each row sets the emulator's words before one status command, then reads the icon once the
// control is idle.
TEST_P(IconStateFromPrinter, FollowsTheRulesInOrder)
{
    ASSERT_TRUE(Control().OpenPort());
    Sim().SetPrinterStatus(GetParam().printer);
    Sim().SetFiscalStatus(GetParam().fiscal);
    if (GetParam().returnCode != 0)
        Sim().ForceReturnCode(GetParam().returnCode);
    ASSERT_TRUE(Control().CmdGetStatus());
    ASSERT_EQ(Control().State(), EFP_S_Idle);
    EXPECT_EQ(Control().GetIconState(), GetParam().expected);
}

// The fiscal word under which an all-clear printer word gives icsNormal; rows that vary only the
// printer word use it.
constexpr uint16_t kFiscal = 0xC000;

// Most rules come in pairs with a row that shows which rule wins. For example, NoPaperOverWarning
// sets 0xE002, which is the Offline, PrinterError and CoverOpen bits plus ReceiptNoPaper. That row
// expects icsNoPaper, not icsWarning.
INSTANTIATE_TEST_SUITE_P(Rules, IconStateFromPrinter, ::testing::Values(
    IconCase{"Normal", 0x0000, kFiscal, 0, icsNormal},
    IconCase{"ReturnCode", 0x0000, kFiscal, 0x0101, icsError},
    IconCase{"Blocked", 0x0000, 0x0000, 0, icsBlocked},
    IconCase{"BlockedOverridesError", 0x0000, 0x0000, 0x0101, icsBlocked},
    IconCase{"Manufacture", 0x0000, 0x4000, 0, icsTechMode},
    IconCase{"Training", 0x0000, 0x8000, 0, icsTraining},
    IconCase{"TechModeOverridesTraining", 0x0000, 0x9000, 0, icsTechMode},
    IconCase{"FiscalMemory", 0x0000, 0xC400, 0, icsFiscalMem},
    IconCase{"FiscalMemoryOverTechMode", 0x0000, 0xD800, 0, icsFiscalMem},
    IconCase{"Offline", 0x8000, kFiscal, 0, icsWarning},
    IconCase{"PrinterError", 0x4000, kFiscal, 0, icsWarning},
    IconCase{"CoverOpen", 0x2000, kFiscal, 0, icsWarning},
    IconCase{"ReceiptNearEnd", 0x0001, kFiscal, 0, icsWarning},
    IconCase{"WarningOverFiscalMemory", 0x2000, 0xCC00, 0, icsWarning},
    IconCase{"ReceiptNoPaper", 0x0002, kFiscal, 0, icsNoPaper},
    IconCase{"NoPaperOverWarning", 0xE002, kFiscal, 0, icsNoPaper},
    IconCase{"JournalNearEnd", 0x0004, kFiscal, 0, icsWarning},
    IconCase{"JournalNoPaper", 0x0008, kFiscal, 0, icsNoPaper},
    IconCase{"JournalNearEndAfterReceiptNoPaper", 0x0006, kFiscal, 0, icsWarning},
    IconCase{"DrawerAndSlipIgnored", 0x17F0, kFiscal, 0, icsNormal}),
    [](const auto& info) { return info.param.name; });

class IconStateOfPort : public TLinkedControlTest {};

// The port state overrides the printer's words: Busy while a command runs, and Offline once the
// port is closed.
TEST_F(IconStateOfPort, PortStateHasTheLastWord)
{
    Sim().SetPrinterStatus(0x0002);
    ASSERT_TRUE(Control().OpenPort());
    ASSERT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().GetIconState(), icsNoPaper);

    int duringCommand = -1;
    // OnWrite runs mid-command, so it sees the icon while the state is Busy.
    Control().OnWrite = [&](TFPCustomControl& c, const std::string&) { duringCommand = c.GetIconState(); };
    ASSERT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(duringCommand, icsBusy);

    ASSERT_TRUE(Control().ClosePort());
    EXPECT_EQ(Control().GetIconState(), icsOffline);
}

// One family's journal state means nothing; its icon leaves it out.
TEST_F(IconStateOfPort, JournalIgnoredForTheSelvoFamily)
{
    Sim().SetPrinterStatus(0x0008);
    Sim().SetFiscalStatus(kFiscal);
    // Only ClassName changes; journal-no-paper, which gives icsNoPaper for the test family, gives
    // icsNormal here.
    Control().className = "TFPSelvoHostControl";
    ASSERT_TRUE(Control().OpenPort());
    ASSERT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().GetIconState(), icsNormal);
}

// ComputeIconState works on plain inputs with no port. A LastError gives icsError just as a return
// code does, and a closed state gives icsOffline whatever the error.
TEST(IconStateRules, LastErrorCountsLikeAReturnCode)
{
    TIconStateInputs in;
    in.state = EFP_S_Idle;
    in.fiscalMode = fmFiscal;
    EXPECT_EQ(ComputeIconState(in), icsNormal);
    in.lastError = EFP_E_ReadTimeOut;
    EXPECT_EQ(ComputeIconState(in), icsError);
    in.state = EFP_S_Close;
    EXPECT_EQ(ComputeIconState(in), icsOffline);
}

} // namespace
} // namespace kelt::testing
