// The host control's side of its two windows, through a stand-in for the
// window layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "file_text.h"
#include "control/icon_state.h"
#include "host_control_fixture.h"

namespace kelt::testing {
namespace {

// Implements IFPDialogs by appending each call's name to calls and each monitor event to events,
// so tests can check which window operations the control asked for and in what order.
class TRecordingDialogs : public IFPDialogs {
public:
    // Records the settings the control passed in, then either throws when failConfig is set or
    // returns answer.
    std::optional<TLinkSettings> RunConfigDialog(const TLinkSettings& current) override
    {
        calls.push_back("config");
        // shown is written before the failure check, so it holds the control's settings even when
        // the call throws.
        shown = current;
        if (failConfig)
            throw std::runtime_error("no window");
        return answer;
    }
    void OpenStatusMonitor() override { calls.push_back("open monitor"); }
    void EnsureStatusMonitor() override { calls.push_back("ensure monitor"); }
    void ShowStatusMonitorIfCreated() override { calls.push_back("show monitor"); }
    void NotifyStatusMonitor(TStatusMonitorEvent event) override { events.push_back(event); }
    void Retranslate() override { calls.push_back("retranslate"); }

    std::vector<std::string> calls;
    std::vector<TStatusMonitorEvent> events;
    // Left unset unless a test fills it, so by default RunConfigDialog returns no settings.
    std::optional<TLinkSettings> answer;
    TLinkSettings shown;
    bool failConfig = false;
};

class Dialogs : public TLinkedControlTest {
protected:
    void SetUp() override
    {
        // The base setup runs first because it creates the control the dialogs are handed to.
        TLinkedControlTest::SetUp();
        auto owned = std::make_unique<TRecordingDialogs>();
        // The raw pointer is taken before ownership moves into the control and stays valid for as
        // long as that control lives.
        dialogs = owned.get();
        Control().SetDialogs(std::move(owned));
    }

    TRecordingDialogs* dialogs = nullptr;
};

// A control given no dialogs: every window operation returns false and the icon reads offline.
TEST(DialogsAbsent, OperationsDoNothing)
{
    TTempDir dir;
    TTestHostControl control(dir.File("registry.ini"));
    EXPECT_FALSE(control.OpenConfigDialog());
    EXPECT_FALSE(control.OpenStatusMonDialog());
    EXPECT_FALSE(control.Retranslate());
    EXPECT_EQ(control.GetIconState(), icsOffline);
}

TEST_F(Dialogs, ConfigOkStoresAndSavesTheChoice)
{
    dialogs->answer = TLinkSettings{Com4, br19200, protocol_Compatible};
    const TProtocolType portProtocol = Control().Port().Protocol();
    // The dialog is shown the fixture's settings (Com1, 9600, Extended). The answer it returns is
    // then applied to the control and written to registry.ini.
    ASSERT_TRUE(Control().OpenConfigDialog());
    EXPECT_EQ(dialogs->shown.commPort, Com1);
    EXPECT_EQ(dialogs->shown.baudRate, br9600);
    EXPECT_EQ(dialogs->shown.protocol, protocol_Extended);
    EXPECT_EQ(Control().CommPort(), Com4);
    EXPECT_EQ(Control().BaudRate(), br19200);
    EXPECT_EQ(Control().ProtocolType(), protocol_Compatible);
    // The port takes the protocol when it is opened next.
    EXPECT_EQ(Control().Port().Protocol(), portProtocol);

    // A fresh control on the same file proves the choice was saved, not only held in memory.
    TTestHostControl reread(Dir().File("registry.ini"));
    EXPECT_EQ(reread.CommPort(), Com4);
    EXPECT_EQ(reread.BaudRate(), br19200);
    EXPECT_EQ(reread.ProtocolType(), protocol_Compatible);
}

TEST_F(Dialogs, ConfigCancelOrFailureChangesNothing)
{
    // The file text before both attempts; neither the unset answer nor the throwing dialog may
    // change it, and the port stays Com1.
    const std::string before = ReadFileText(Dir().File("registry.ini"));
    EXPECT_FALSE(Control().OpenConfigDialog());
    dialogs->failConfig = true;
    dialogs->answer = TLinkSettings{Com4, br19200, protocol_Compatible};
    EXPECT_FALSE(Control().OpenConfigDialog());
    EXPECT_EQ(Control().CommPort(), Com1);
    EXPECT_EQ(ReadFileText(Dir().File("registry.ini")), before);
}

TEST_F(Dialogs, ConfigRefusedWhileOpen)
{
    dialogs->answer = TLinkSettings{Com4, br19200, protocol_Compatible};
    ASSERT_TRUE(Control().OpenPort());
    // With the port open, the control refuses before calling the dialog at all, so calls stays
    // empty.
    EXPECT_FALSE(Control().OpenConfigDialog());
    EXPECT_TRUE(dialogs->calls.empty());
    EXPECT_EQ(Control().CommPort(), Com1);
}

TEST_F(Dialogs, MonitorIsToldWhatHappens)
{
    using E = TStatusMonitorEvent;
    EXPECT_EQ(Control().GetIconState(), icsOffline);
    // At this point the only window call made is one EnsureStatusMonitor.
    EXPECT_EQ(dialogs->calls, std::vector<std::string>{"ensure monitor"});
    EXPECT_TRUE(Control().OpenStatusMonDialog());
    EXPECT_TRUE(Control().Retranslate());

    ASSERT_TRUE(Control().OpenPort());
    // Keeps the status command busy 150 ms with intermediate answers meanwhile; the expected list
    // counts two of them.
    Sim().SetCommandWorkTime(0x0001, TWorkTime{150, 100, TKeepAlive::Intermediate});
    ASSERT_TRUE(Control().CmdGetStatus());
    ASSERT_TRUE(Control().ClosePort());
    // The command's notice and the printer's first answers come from two threads.
    auto events = dialogs->events;
    ASSERT_EQ(events.size(), 6u);
    // Only the three middle events can arrive in either order, because they come from two threads.
    // Sorting them by enum value makes the comparison independent of that order.
    std::sort(events.begin() + 1, events.begin() + 4);
    EXPECT_EQ(events, (std::vector<E>{E::PortOpened, E::CommandSent, E::IntermediateAnswer,
                                      E::IntermediateAnswer, E::AnswerReceived, E::PortClosed}));
}

TEST_F(Dialogs, MonitorComesUpBeforeAnException)
{
    // A short read time-out makes the silent printer end the command quickly.
    TTimeoutScope shortRead(kShortReadMs);
    Control().SetHandleError(true);
    ASSERT_TRUE(Control().OpenPort());
    Sim().InjectFault({TFaultKind::Silent, 1});
    // Clears what opening the port caused, so only the failing command's calls and events are
    // compared.
    dialogs->calls.clear();
    dialogs->events.clear();
    EXPECT_THROW(Control().CmdGetStatus(), EFPError);
    // ShowStatusMonitorIfCreated is called before the exception reaches the caller. The monitor
    // hears CommandSent, then OperationCanceled.
    EXPECT_EQ(dialogs->calls, std::vector<std::string>{"show monitor"});
    EXPECT_EQ(dialogs->events, (std::vector<TStatusMonitorEvent>{TStatusMonitorEvent::CommandSent,
                                                                 TStatusMonitorEvent::OperationCanceled}));
}

} // namespace
} // namespace kelt::testing
