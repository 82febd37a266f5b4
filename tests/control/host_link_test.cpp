// The host control against the emulator over a pty, in sync and async mode:
// port states, answers, refusals, time-outs, cancelling and closing mid-command.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "host_control_fixture.h"

namespace kelt::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The two ways the control runs commands; each HostLink test runs once in each.
enum class Mode { Sync, Async };

// Gives the instantiated tests readable suffixes instead of parameter indexes.
std::string ModeName(const ::testing::TestParamInfo<Mode>& info)
{
    return info.param == Mode::Sync ? "Sync" : "Async";
}

// Counts each notification the control raises, so tests can check how many of each one command
// produced.
class HostLink : public TLinkedControlTest, public ::testing::WithParamInterface<Mode> {
protected:
    void SetUp() override
    {
        // The handlers are set after the base setup because the control exists only from then on.
        // Sync mode follows the test parameter.
        TLinkedControlTest::SetUp();
        Control().SetSyncMode(Sync());
        Control().OnOpen = [this](TFPCustomControl&) { ++opened; };
        Control().OnClose = [this](TFPCustomControl&) { ++closed; };
        Control().OnAck = [this](TFPCustomControl&) { ++acks; };
        Control().OnNack = [this](TFPCustomControl&) { ++naks; };
        Control().OnFinalAnswer = [this](TFPCustomControl&) { ++finalAnswers; };
        Control().OnError = [this](TFPCustomControl&) { ++errors; };
    }

    bool Sync() const { return GetParam() == Mode::Sync; }

    // Sends the status command and, in async mode, handles messages until it has ended.
    bool RunStatus()
    {
        // In sync mode CmdGetStatus returns once the command has ended. In async mode it returns
        // once the command has started, and the wait below ends when the state leaves Busy.
        const bool started = Control().CmdGetStatus();
        if (!Sync() && started) {
            // DispatchUntil gives up after its default limit, which fails this expectation instead
            // of hanging the test.
            EXPECT_TRUE(DispatchUntil(Control(), [this] { return Control().State() != EFP_S_Busy; }));
        }
        return started;
    }

    // The status command keeps the printer busy this long, with DC2s meanwhile.
    void SlowStatus(int ms) { Sim().SetCommandWorkTime(0x0001, TWorkTime{ms, 100, TKeepAlive::Dc2}); }

    // Start at zero in every test, since gtest builds a new fixture object per test.
    int opened = 0, closed = 0, acks = 0, naks = 0, finalAnswers = 0, errors = 0;
};

TEST_P(HostLink, OpenCloseAndPurgeChangeTheState)
{
    EXPECT_EQ(Control().State(), EFP_S_Close);
    ASSERT_TRUE(Control().OpenPort());
    EXPECT_EQ(Control().State(), EFP_S_Idle);
    EXPECT_EQ(opened, 1);

    // A second open fails with ComAlreadyOpen and leaves the state Idle.
    EXPECT_FALSE(Control().OpenPort());
    EXPECT_EQ(Control().LastError(), EFP_E_ComAlreadyOpen);
    EXPECT_EQ(Control().State(), EFP_S_Idle);

    // Purge on an idle port drops the command being built: its fields are cleared and LastError is
    // Success.
    Control().InitCommand(0x0001, 0);
    Control().Purge();
    EXPECT_EQ(Control().State(), EFP_S_Idle);
    EXPECT_EQ(Control().LastError(), EFP_Success);
    EXPECT_TRUE(Control().CommandFields().empty());
    EXPECT_TRUE(RunStatus());

    // In async mode ClosePort returns while the state is still Busy. The close finishes only once
    // messages are handled, and OnClose fires then.
    ASSERT_TRUE(Control().ClosePort());
    if (!Sync()) {
        EXPECT_EQ(Control().State(), EFP_S_Busy);
        ASSERT_TRUE(DispatchUntil(Control(), [this] { return Control().State() == EFP_S_Close; }));
    }
    EXPECT_EQ(Control().State(), EFP_S_Close);
    EXPECT_EQ(closed, 1);

    // Closing twice fails with ComAlreadyClose.
    EXPECT_FALSE(Control().ClosePort());
    EXPECT_EQ(Control().LastError(), EFP_E_ComAlreadyClose);

    // The same operation thread serves the reopened port.
    ASSERT_TRUE(Control().OpenPort());
    EXPECT_TRUE(RunStatus());
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

TEST_P(HostLink, RefusedCommandIsAnsweredWithItsReturnCode)
{
    ASSERT_TRUE(Control().OpenPort());
    // A refused command still ends with a final answer and no error. The refusal shows only in
    // ReturnCode, next to the printer status the answer carried.
    Sim().SetPrinterStatus(0x0001);
    Sim().ForceReturnCode(0x0304);
    EXPECT_TRUE(RunStatus());
    EXPECT_EQ(Control().LastError(), EFP_Success);
    EXPECT_EQ(Control().ReturnCode(), 0x0304);
    EXPECT_EQ(Control().PrinterStatus(), 0x0001);
    EXPECT_EQ(finalAnswers, 1);
    EXPECT_EQ(Control().State(), EFP_S_Idle);
}

TEST_P(HostLink, SilentPrinterEndsInReadTimeOut)
{
    // For this scope the read time-out is kShortReadMs, 400 ms.
    TTimeoutScope shortRead(kShortReadMs);
    ASSERT_TRUE(Control().OpenPort());
    Sim().InjectFault({TFaultKind::Silent, 1});
    const auto start = Clock::now();
    // Sync mode reports the failure by returning false. Async mode returns true on start and
    // reports through OnError later.
    EXPECT_EQ(RunStatus(), !Sync());
    // The command cannot end before the read time-out has run.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kShortReadMs));
    EXPECT_EQ(Control().LastError(), EFP_E_ReadTimeOut);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(finalAnswers, 0);
    EXPECT_EQ(Control().State(), EFP_S_Idle);
    // The port is free again.
    EXPECT_TRUE(RunStatus());
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

TEST_P(HostLink, NakStaysTheReasonAfterTheTimeOut)
{
    TTimeoutScope shortRead(kShortReadMs);
    ASSERT_TRUE(Control().OpenPort());
    // One NAK from the printer: after the time-out that follows, the error stays NackReceived
    // rather than ReadTimeOut.
    Sim().InjectFault({TFaultKind::Nak, 1});
    EXPECT_EQ(RunStatus(), !Sync());
    EXPECT_EQ(naks, 1);
    EXPECT_EQ(Control().LastError(), EFP_E_NackReceived);
    EXPECT_EQ(Control().State(), EFP_S_Idle);
}

TEST_P(HostLink, SendWhileClosedWithoutAutoOpen)
{
    // Without auto-open, SendCommand on a closed port fails with ComClose and keeps the two fields
    // InitCommand built.
    ASSERT_TRUE(Control().InitCommand(0x0001, 0));
    EXPECT_FALSE(Control().SendCommand());
    EXPECT_EQ(Control().LastError(), EFP_E_ComClose);
    EXPECT_EQ(Control().CommandFields(), (TFieldList{"x'0001'", "x'0000'"}));

    // With HandleError set, the same failure is thrown as EFPError with its text instead of being
    // returned.
    Control().SetHandleError(true);
    try {
        Control().SendCommand();
        ADD_FAILURE() << "no exception";
    } catch (const EFPError& e) {
        EXPECT_STREQ(e.what(), "COM port is closed");
    }
    // Neither attempt put a frame on the line.
    EXPECT_EQ(Sim().Record().Frames().size(), 0u);
}

TEST_P(HostLink, SendWhileClosedWithAutoOpen)
{
    // With AutoOpenPort the command opens the port itself; OnOpen fires once and the emulator
    // handles exactly one command.
    Control().SetAutoOpenPort(true);
    EXPECT_TRUE(RunStatus());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Control().LastError(), EFP_Success);
    EXPECT_EQ(Sim().Record().CommandsHandled(), 1u);
}

TEST_P(HostLink, CancelMidCommand)
{
    ASSERT_TRUE(Control().OpenPort());
    // 600 ms of work keeps the command on the line long enough to cancel it after the ACK.
    SlowStatus(600);
    bool cancelled = false;
    // Cancels only the first time, since the handler may fire again during the same command.
    auto cancel = [&](TFPCustomControl& c) {
        if (!cancelled) {
            cancelled = true;
            c.CancelOperation();
        }
    };
    // In sync mode CmdGetStatus blocks, so the cancel must come from inside the ACK handler. In
    // async mode the test waits for the first ACK and cancels from outside.
    if (Sync()) {
        Control().OnAck = cancel;
        Control().CmdGetStatus();
    } else {
        ASSERT_TRUE(Control().CmdGetStatus());
        ASSERT_TRUE(DispatchUntil(Control(), [this] { return acks > 0; }));
        cancel(Control());
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Control().State(), EFP_S_Idle);
    // A cancelled command produces no final answer.
    EXPECT_EQ(finalAnswers, 0);

    // With the work time at zero, the follow-up command is answered at once.
    SlowStatus(0);
    EXPECT_TRUE(RunStatus());
    EXPECT_EQ(finalAnswers, 1);
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

// Cancelling at every moment of an exchange, from the command's hand-over on,
// always comes back, and the next command runs normally.
TEST_P(HostLink, CancelAtAnyMomentComesBack)
{
    ASSERT_TRUE(Control().OpenPort());
    int sent = 0;
    Control().OnSendCommand = [&](TFPCustomControl&, const std::string&) { ++sent; };
    // Twelve rounds mix timings and cancel points. Every third round answers at once and the
    // others work 150 ms, while even rounds cancel at the command's hand-over. For example, round
    // 3 gives 3 % 3 == 0, so no delay, and 3 % 2 == 1, so it cancels after the ACK (sync) or after
    // the send notice (async).
    for (int round = 0; round < 12; ++round) {
        SlowStatus(round % 3 == 0 ? 0 : 150);
        const int before = sent;
        bool cancelled = false;
        auto cancel = [&](TFPCustomControl& c) {
            if (!cancelled) {
                cancelled = true;
                c.CancelOperation();
            }
        };
        // Replaces the counting handler set above; on even rounds the cancel already happens here,
        // so the later call to cancel does nothing.
        Control().OnSendCommand = [&](TFPCustomControl& c, const std::string&) {
            ++sent;
            if (round % 2 == 0)
                cancel(c);
        };
        if (Sync()) {
            Control().OnAck = cancel;
            Control().CmdGetStatus();
        } else {
            ASSERT_TRUE(Control().CmdGetStatus());
            ASSERT_TRUE(DispatchUntil(Control(), [&] { return sent > before; })) << round;
            cancel(Control());
        }
        EXPECT_EQ(Control().State(), EFP_S_Idle) << round;
        // The counting ACK handler is put back before this round's cancel goes out of scope.
        Control().OnAck = [this](TFPCustomControl&) { ++acks; };
    }
    SlowStatus(0);
    EXPECT_TRUE(RunStatus());
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

TEST_P(HostLink, ClosePortMidCommand)
{
    ASSERT_TRUE(Control().OpenPort());
    // 3000 ms keeps the command busy well past the moment the port is closed.
    SlowStatus(3000);
    if (Sync()) {
        // In sync mode the close comes from inside the ACK handler, while CmdGetStatus is still
        // waiting.
        Control().OnAck = [](TFPCustomControl& c) { c.ClosePort(); };
        Control().CmdGetStatus();
        // Clears the handler so an ACK on the reopened port does not close it again.
        Control().OnAck = {};
    } else {
        ASSERT_TRUE(Control().CmdGetStatus());
        ASSERT_TRUE(DispatchUntil(Control(), [this] { return acks > 0; }));
        ASSERT_TRUE(Control().ClosePort());
        ASSERT_TRUE(DispatchUntil(Control(), [this] { return Control().State() == EFP_S_Close; }));
    }
    // Closing mid-command ends the command with one OnClose and no final answer; the reopened port
    // then runs a command normally.
    EXPECT_EQ(Control().State(), EFP_S_Close);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(finalAnswers, 0);

    SlowStatus(0);
    ASSERT_TRUE(Control().OpenPort());
    EXPECT_TRUE(RunStatus());
    EXPECT_EQ(finalAnswers, 1);
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

// The port refuses an over-long command before anything goes out; the reason
// it gives is what the control reports.
TEST_P(HostLink, PortRefusalKeepsItsReason)
{
    ASSERT_TRUE(Control().OpenPort());
    ASSERT_TRUE(Control().InitCommand(0x0001, 0));
    // A single 2047-byte data field makes the command too long for the port.
    ASSERT_TRUE(Control().AddDataField(std::string(2047, 'A')));
    // As with the time-out, sync returns false, while async returns true and reports the refusal
    // later.
    EXPECT_EQ(Control().SendCommand(), !Sync());
    if (!Sync()) {
        ASSERT_TRUE(DispatchUntil(Control(), [this] { return Control().State() != EFP_S_Busy; }));
    }
    EXPECT_EQ(Control().LastError(), EFP_E_MaxDataLengthReached);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Control().State(), EFP_S_Idle);
    // The refusal came before any write, so the emulator saw no frame.
    EXPECT_EQ(Sim().Record().Frames().size(), 0u);
    EXPECT_TRUE(RunStatus());
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

// Runs every HostLink test once per mode, named with ModeName's suffix.
INSTANTIATE_TEST_SUITE_P(Modes, HostLink, ::testing::Values(Mode::Sync, Mode::Async), ModeName);

class SyncLink : public TLinkedControlTest {};

TEST_F(SyncLink, RaisesWithTheTextsWhenAsked)
{
    TTimeoutScope shortRead(kShortReadMs);
    ASSERT_TRUE(Control().OpenPort());
    // With HandleReturnCode set, a refusing return code throws its text from kTestReturnCodes:
    // 0x0304 gives "Falta de papel".
    Control().SetHandleReturnCode(true);
    Sim().ForceReturnCode(0x0304);
    try {
        Control().CmdGetStatus();
        ADD_FAILURE() << "no exception for the return code";
    } catch (const EFPError& e) {
        EXPECT_STREQ(e.what(), "Falta de papel");
    }
    EXPECT_EQ(Control().State(), EFP_S_Idle);

    // HandleError is what makes the time-out throw; after both exceptions the control is idle and
    // the next command succeeds.
    Control().SetHandleError(true);
    Sim().InjectFault({TFaultKind::Silent, 1});
    try {
        Control().CmdGetStatus();
        ADD_FAILURE() << "no exception for the time-out";
    } catch (const EFPError& e) {
        EXPECT_STREQ(e.what(), "Read time out");
    }
    EXPECT_EQ(Control().State(), EFP_S_Idle);
    EXPECT_TRUE(Control().CmdGetStatus());
}

TEST_F(SyncLink, EventsOfOneExchangeInOrder)
{
    std::vector<std::string> seen;
    std::string sentFrame, writtenFrame, readFrame;
    Control().OnSendCommand = [&](TFPCustomControl&, const std::string& f) { seen.push_back("send"); sentFrame = f; };
    Control().OnWrite = [&](TFPCustomControl&, const std::string& f) {
        if (f.size() == 1)
            seen.push_back(f == "\x06" ? "write ACK" : "write NAK");
        else {
            seen.push_back("write");
            writtenFrame = f;
        }
    };
    Control().OnAck = [&](TFPCustomControl&) { seen.push_back("ack"); };
    Control().OnRead = [&](TFPCustomControl&, const std::string& f) { seen.push_back("read"); readFrame = f; };
    Control().OnFinalAnswer = [&](TFPCustomControl& c) {
        seen.push_back("final");
        // The final-answer notice runs while the state is still Busy.
        EXPECT_EQ(c.State(), EFP_S_Busy);
    };
    ASSERT_TRUE(Control().OpenPort());
    ASSERT_TRUE(Control().CmdGetStatus());

    // The send notice comes from the operation thread, the rest from the
    // comm thread in the order of the line.
    const auto send = std::find(seen.begin(), seen.end(), "send");
    // The send notice can land anywhere among the others, so it is removed before the order is
    // compared.
    ASSERT_NE(send, seen.end());
    seen.erase(send);
    EXPECT_EQ(seen, (std::vector<std::string>{"write", "ack", "read", "write ACK", "final"}));
    // The frame handed over is the same one written to the line.
    EXPECT_EQ(sentFrame, writtenFrame);
    ASSERT_FALSE(readFrame.empty());
    EXPECT_EQ(readFrame.front(), '\x02');
    // The answer starts with byte 0x02, and its second byte matches the second byte of the command
    // sent.
    EXPECT_EQ(static_cast<uint8_t>(readFrame[1]), static_cast<uint8_t>(sentFrame[1]));
}

// A handler that throws cannot leave a sync-mode wait hanging: the message is
// handled to its end and the exception reported by the window.
TEST_F(SyncLink, ThrowingHandlerDoesNotStopTheCommand)
{
    std::vector<std::string> reported;
    // The window's error reporter receives what a handler throws, so the exception does not escape
    // the message handling.
    Control().Window()->SetErrorReporter([&](const std::string& what) { reported.push_back(what); });
    Control().OnFinalAnswer = [](TFPCustomControl&) { throw std::runtime_error("handler failed"); };
    ASSERT_TRUE(Control().OpenPort());
    EXPECT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().State(), EFP_S_Idle);
    EXPECT_EQ(reported, std::vector<std::string>{"handler failed"});
}

TEST_F(SyncLink, SettingsRefusedWhileBusy)
{
    ASSERT_TRUE(Control().OpenPort());
    // Inside the ACK handler the command is still running. Changing sync mode or protocol, or
    // starting another command, is refused with OperationInProgress. Afterwards both settings are
    // unchanged and the emulator has seen only one command.
    Control().OnAck = [](TFPCustomControl& c) {
        c.SetSyncMode(false);
        EXPECT_EQ(c.LastError(), EFP_E_OperationInProgress);
        c.SetProtocolType(protocol_Compatible);
        EXPECT_FALSE(c.CmdGetStatus());
        EXPECT_EQ(c.LastError(), EFP_E_OperationInProgress);
    };
    Control().CmdGetStatus();
    EXPECT_EQ(Control().State(), EFP_S_Idle);
    EXPECT_TRUE(Control().SyncMode());
    EXPECT_EQ(Control().ProtocolType(), protocol_Extended);
    EXPECT_EQ(Sim().Record().CommandsHandled(), 1u);
}

class AsyncLink : public TLinkedControlTest {
protected:
    void SetUp() override
    {
        TLinkedControlTest::SetUp();
        // Every test in this fixture runs commands in async mode.
        Control().SetSyncMode(false);
    }
};

TEST_F(AsyncLink, SecondCommandIsRefusedWithoutException)
{
    ASSERT_TRUE(Control().OpenPort());
    // 300 ms of work keeps the first command busy while the second one is tried.
    Sim().SetCommandWorkTime(0x0001, TWorkTime{300, 100, TKeepAlive::Dc2});
    Control().SetHandleError(true);
    ASSERT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().State(), EFP_S_Busy);
    // The refusal returns false with OperationInProgress and throws nothing, even with HandleError
    // set.
    EXPECT_FALSE(Control().CmdGetStatus());
    EXPECT_EQ(Control().LastError(), EFP_E_OperationInProgress);
    int finals = 0;
    // Set after both calls; the single final answer counted belongs to the first command.
    Control().OnFinalAnswer = [&](TFPCustomControl&) { ++finals; };
    ASSERT_TRUE(DispatchUntil(Control(), [this] { return Control().State() == EFP_S_Idle; }));
    EXPECT_EQ(finals, 1);
    EXPECT_EQ(Sim().Record().CommandsHandled(), 1u);
}

// Purging drops the command on the line; a command sent right after it is
// neither swallowed nor ended by what the dropped one left behind.
TEST_F(AsyncLink, CommandAfterPurgeRunsToItsEnd)
{
    ASSERT_TRUE(Control().OpenPort());
    Sim().SetCommandWorkTime(0x0001, TWorkTime{400, 100, TKeepAlive::Dc2});
    int finals = 0, aborted = 0;
    Control().OnFinalAnswer = [&](TFPCustomControl&) { ++finals; };
    Control().OnError = [&](TFPCustomControl&) { ++aborted; };
    ASSERT_TRUE(Control().CmdGetStatus());
    // Waits until the emulator holds the first frame, so the purge drops a command already on the
    // line.
    ASSERT_TRUE(DispatchUntil(Control(), [this] { return Sim().Record().Frames().size() == 1; }));
    // In async mode Purge returns with the state Idle and no error, without waiting for the
    // printer.
    Control().Purge();
    EXPECT_EQ(Control().State(), EFP_S_Idle);
    EXPECT_EQ(Control().LastError(), EFP_Success);

    // nullopt clears the work time, so the second command is answered at once.
    Sim().SetCommandWorkTime(0x0001, std::nullopt);
    const int errorsBefore = aborted;
    ASSERT_TRUE(Control().CmdGetStatus());
    ASSERT_TRUE(DispatchUntil(Control(), [this] { return Control().State() == EFP_S_Idle; }));
    // One final answer and no new error: the dropped command's late traffic neither ended nor
    // aborted this one.
    EXPECT_EQ(finals, 1);
    EXPECT_EQ(aborted, errorsBefore);
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

// Destroying the control while a command is on the line ends every thread;
// the port is free for the next owner.
TEST_F(AsyncLink, DestructionMidCommandFreesThePort)
{
    ASSERT_TRUE(Control().OpenPort());
    Sim().SetCommandWorkTime(0x0001, TWorkTime{600, 100, TKeepAlive::Dc2});
    ASSERT_TRUE(Control().CmdGetStatus());
    // Waits on the emulator's record rather than on the control's messages.
    ASSERT_TRUE(Sim().Record().WaitForFrames(1, 2s));
    Sim().SetCommandWorkTime(0x0001, std::nullopt);
    RecreateControl();  // the old one goes with its command still on the line
    // The new control opens the same pty, which works only once the old one has let it go.
    ASSERT_TRUE(Control().OpenPort());
    EXPECT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

} // namespace
} // namespace kelt::testing
