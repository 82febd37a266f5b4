/*
 * Runs whole operations through the link's operation manager: a multi-command series with a
 * rejected answer, cancellation at several points, a purge, refused input, open and close errors,
 * a vanishing device and sequence wrap-around. Tests that must act mid-operation start it by hand.
 * They call Reset, set running_, call StartOperation, then dispatch messages until running_ turns
 * false. StatusSeries supplies the commands and counts the answers it is given in an atomic that
 * the test reads afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>

#include "link_test_fixture.h"

using namespace kelt;
using namespace kelt::testing;
using namespace std::chrono_literals;

namespace {

using Names = std::vector<std::string>;

// Sends the status command `count` times and rejects the answer numbered
// `rejectAt` (1-based; 0 rejects none).
class StatusSeries : public TBaseOperation {
public:
    // processed is held by reference, so the counter must outlive the operation. Each test keeps
    // it as a local for the whole run.
    StatusSeries(int count, int rejectAt, std::atomic<int>& processed)
        : left_(count), rejectAt_(rejectAt), processed_(processed) {}

    bool HasNextCommand() override { return left_ > 0; }
    // Each call rebuilds command_ as the status command and uses up one of the count. The
    // reference returned points into this object.
    const TFieldList& GetNextCommand() override
    {
        ClearCommand();
        AddCommand(0x0001, 0x0000);
        --left_;
        return command_;
    }
    bool ProcessAnswer(uint16_t, uint16_t, uint16_t, const TFieldList&) override
    {
        // Counts the answer first, then compares. With rejectAt 2 the first answer gives 1 and
        // passes, and the second gives 2 and is rejected. rejectAt 0 never matches because the
        // count starts at 1.
        return ++processed_ != rejectAt_;
    }

private:
    int left_;
    int rejectAt_;
    std::atomic<int>& processed_;
};

size_t Count(const Names& names, const std::string& name)
{
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

} // namespace

TEST_F(LinkOverPty, RejectedAnswerStopsTheOperation)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    std::atomic<int> processed{0};
    // Three commands with the second answer rejected: two are sent and processed, and the third
    // never leaves.
    ASSERT_TRUE(Link().Run(std::make_unique<StatusSeries>(3, 2, processed)));
    EXPECT_EQ(processed, 2);
    EXPECT_TRUE(Sim().Record().WaitForCommands(2, 1s));
    Link().DispatchFor(100ms);
    // 100 ms more of dispatching gives a third command time to show up if it were sent.
    EXPECT_EQ(Sim().Record().CommandsHandled(), 2u) << "no third command";
    const Names names = Link().Names();
    EXPECT_EQ(Count(names, "WM_FP_SEND_COMMAND"), 2u);
    const Names tail(names.end() - 2, names.end());
    EXPECT_EQ(tail, (Names{"WM_FP_PROCESS_ERROR", "WM_FP_OPERATION_ABORTED"}));
}

TEST_F(LinkOverPty, OperationWithoutCommandsEndsAtOnce)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    std::atomic<int> processed{0};
    ASSERT_TRUE(Link().Run(std::make_unique<StatusSeries>(0, 0, processed)));
    EXPECT_EQ(Link().Names(), (Names{"WM_FP_OPERATION_END"}));
}

TEST_F(LinkOverPty, CancelledOperationStillStoresTheAnswerOnTheLine)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    Sim().SetWorkTime(TWorkTime{300, 100, TKeepAlive::Dc2});
    Sim().SetFiscalStatus(0x0123);
    std::atomic<int> processed{0};
    Link().Reset();
    Link().running_ = true;
    Link().Operations().StartOperation(std::make_unique<StatusSeries>(3, 0, processed));
    // Aborts once the command is on the line, while the printer still works its 300 ms.
    ASSERT_TRUE(Link().DispatchUntil([&] { return Link().messages.size() > 0 && Link().messages.back() == WM_FP_SEND_COMMAND; }, 2s));
    Link().Operations().AbortOperation(true);
    ASSERT_TRUE(Link().DispatchUntil([&] { return !Link().running_; }, 3s));

    EXPECT_EQ(processed, 0) << "the answer is not judged";
    EXPECT_EQ(Link().fiscalStatus, 0x0123) << "but it is stored";
    EXPECT_EQ(Link().readFrames.size(), 1u);
    EXPECT_EQ(Link().Names().back(), "WM_FP_OPERATION_ABORTED");
    // Only the command already sent reaches the printer; the two left in the series are dropped.
    EXPECT_EQ(Sim().Record().CommandsHandled(), 1u);
}

TEST_F(LinkOverPty, CancelledOperationOnASilentLineEndsAfterTheReadTimeOut)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    Sim().InjectFault({TFaultKind::Silent, 1});
    std::atomic<int> processed{0};
    Link().Reset();
    Link().running_ = true;
    Link().Operations().StartOperation(std::make_unique<StatusSeries>(2, 0, processed));
    // Aborts right after the first message, while the silent printer gives no answer.
    ASSERT_TRUE(Link().DispatchUntil([&] { return !Link().messages.empty(); }, 2s));
    Link().Operations().AbortOperation(true);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Link().DispatchUntil([&] { return !Link().running_; }, 3s));
    // Half the 600 ms read time-out is the lower bound, so the abort does not cut the wait on the
    // silent line short at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kReadMs / 2));
    const Names names = Link().Names();
    EXPECT_EQ(Count(names, "WM_FP_READ_ERROR"), 1u);
    EXPECT_EQ(names.back(), "WM_FP_OPERATION_ABORTED");

    // The next operation starts normally.
    ASSERT_TRUE(Link().Send(StatusCommand()));
    EXPECT_EQ(Link().Names().back(), "WM_FP_OPERATION_END");
}

TEST_F(LinkOverPty, CommandRightAfterAPurgeIsNotSwallowed)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    // Only command 0x0001 is slowed to 400 ms, so the purge below lands while the printer is still
    // working.
    Sim().SetCommandWorkTime(0x0001, TWorkTime{400, 100, TKeepAlive::Dc2});
    std::atomic<int> processed{0};
    Link().Reset();
    Link().running_ = true;
    Link().Operations().StartOperation(std::make_unique<StatusSeries>(1, 0, processed));
    // Waiting for WM_FP_ACK puts the purge after the printer has accepted the command and before
    // its answer.
    ASSERT_TRUE(Link().DispatchUntil([&] { return !Link().messages.empty() && Link().messages.back() == WM_FP_ACK; }, 2s));

    // What the host control does on a purge.
    Link().Operations().AbortOperation(false);
    EXPECT_TRUE(Link().Operations().WaitUntilIdle(2000));
    Link().Port().Purge();
    EXPECT_EQ(Link().Port().State(), EFP_S_Idle);
    Link().DispatchFor(50ms);
    // Drains messages left by the aborted operation before running_ is cleared by hand for the
    // next Send.
    Link().running_ = false;

    Sim().SetCommandWorkTime(0x0001, std::nullopt);
    // With the delay removed, the fresh command must get its own answer all the way to
    // WM_FP_COMMAND_END.
    ASSERT_TRUE(Link().Send(StatusCommand()));
    EXPECT_EQ(Link().ExchangeNames().back(), "WM_FP_COMMAND_END");
    EXPECT_EQ(Link().Names().back(), "WM_FP_OPERATION_END");
}

// ---------------------------------------------------------------------------
// Bad input leaves a clear result and a usable port.

TEST_F(LinkOverPty, RefusedFieldsSendNothingAndKeepThePortIdle)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    // "x'0G'" is not hexadecimal. In the second call, 2 bytes of command code plus 2047 data bytes
    // make 2049, one over the limit. Neither call reaches the printer.
    EXPECT_EQ(Link().Port().SendFields({"x'0001'", "x'0G'"}), EFP_E_InvalidDataInField);
    EXPECT_EQ(Link().Port().SendFields({"x'0001'", std::string(2047, 'a')}), EFP_E_MaxDataLengthReached);
    EXPECT_EQ(Link().Port().State(), EFP_S_Idle);
    EXPECT_EQ(Sim().Record().ReceivedBytes(), "");

    // Exactly 2048 data bytes go out.
    ASSERT_TRUE(Link().Send({"x'7777'", std::string(2046, 'a')}));
    // The 0x0202 answer to the unknown command shows the 2048-byte frame went out and was
    // answered.
    EXPECT_EQ(Link().returnCode, 0x0202);
}

TEST_F(LinkOverPty, SendErrorsThroughTheOperationThread)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    // Send still returns true. The refusal shows up as WM_FP_SEND_ERROR posted by the operation,
    // and the port stays usable for the next command.
    ASSERT_TRUE(Link().Send({"x'0001'", std::string(2049, 'a')}));
    EXPECT_EQ(Link().Names(), (Names{"WM_FP_SEND_ERROR", "WM_FP_OPERATION_ABORTED"}));
    ASSERT_TRUE(Link().Send(StatusCommand()));
    EXPECT_EQ(Link().Names().back(), "WM_FP_OPERATION_END");
}

TEST_F(LinkOverPty, CommandOnAClosedPortIsRefused)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    ASSERT_EQ(Link().Port().Close(), EFP_Success);
    // The port's thread must end before the send, so the refusal comes from a closed port and not
    // from one still closing.
    ASSERT_TRUE(Link().DispatchUntil([&] { return Link().threadEnded; }, 2s));
    ASSERT_TRUE(Link().Send(StatusCommand()));
    EXPECT_EQ(Link().Names(), (Names{"WM_FP_PORT_CLOSED", "WM_FP_OPERATION_ABORTED"}));
}

TEST_F(LinkOverPty, OpenResultsForMissingBusyAndOpenPorts)
{
    LinkHarness missing("/dev/kelt-no-such-device");
    EXPECT_EQ(missing.Open(), EFP_E_InvalidCom);
    EXPECT_EQ(missing.Port().State(), EFP_S_Close);
    EXPECT_EQ(missing.Port().LastFailure().fault, TLineFault::DeviceMissing);

    // Another program holds the device.
    int holder = ::open(sim_->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // An exclusive non-blocking flock on the slave stands for the other program. While the lock is
    // held, Open reports the port in use.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Link().Open(), EFP_E_ComInUse);
    EXPECT_EQ(Link().Port().LastFailure().fault, TLineFault::DeviceBusy);
    ::close(holder);

    // Closing holder drops the lock, so the same Open now succeeds and clears the last failure.
    EXPECT_EQ(Link().Open(), EFP_Success);
    EXPECT_EQ(Link().Port().LastFailure().fault, TLineFault::None);
    // A second open and a second close each report the state they found. The close that follows
    // the refused open still succeeds.
    EXPECT_EQ(Link().Open(), EFP_E_ComAlreadyOpen);
    EXPECT_EQ(Link().Port().Close(), EFP_Success);
    EXPECT_EQ(Link().Port().Close(), EFP_E_ComAlreadyClose);
}

TEST_F(LinkOverPty, DeviceVanishingMidExchangeEndsInAReadError)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    Sim().SetWorkTime(TWorkTime{5000, 100, TKeepAlive::Dc2});
    Link().Reset();
    Link().running_ = true;
    std::atomic<int> processed{0};
    Link().Operations().StartOperation(std::make_unique<StatusSeries>(1, 0, processed));
    // An intermediate shows the printer is inside its 5000 ms of work when the emulator is
    // stopped.
    ASSERT_TRUE(Link().DispatchUntil([&] { return !Link().messages.empty() && Link().messages.back() == WM_FP_INTERMEDIATE; }, 2s));
    const auto start = std::chrono::steady_clock::now();
    sim_->Stop();
    ASSERT_TRUE(Link().DispatchUntil([&] { return !Link().running_; }, 3s));
    // Ending within 600 ms means the link noticed the lost device instead of waiting out a read
    // time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kReadMs)) << "no need to wait for silence";
    EXPECT_EQ(Link().ExchangeNames().back(), "WM_FP_READ_ERROR");
    EXPECT_EQ(Link().Port().State(), EFP_S_Idle);
    EXPECT_EQ(Link().Port().Close(), EFP_Success);
    EXPECT_TRUE(Link().DispatchUntil([&] { return Link().threadEnded; }, 2s));
}

TEST_F(LinkOverPty, CloseWhileBusyReturnsAtOnceAndTheThreadEndsByItself)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    Sim().InjectFault({TFaultKind::Silent, 1});
    Link().Reset();
    Link().running_ = true;
    std::atomic<int> processed{0};
    Link().Operations().StartOperation(std::make_unique<StatusSeries>(1, 0, processed));
    ASSERT_TRUE(Link().DispatchUntil([&] { return !Link().messages.empty() && Link().messages.back() == WM_FP_SEND_COMMAND; }, 2s));
    Link().Operations().AbortOperation(false);
    const auto start = std::chrono::steady_clock::now();
    // Close is made while the command waits on a silent line. It must return within 200 ms, and
    // the thread must end before a full read time-out.
    EXPECT_EQ(Link().Port().Close(), EFP_Success);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    ASSERT_TRUE(Link().DispatchUntil([&] { return Link().threadEnded; }, 2s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kReadMs));
    EXPECT_EQ(Link().Names().back(), "WM_FP_THREAD_END");
}

TEST_F(LinkOverPty, OpenCloseReopenInATightLoop)
{
    for (int i = 0; i < 40; ++i) {
        Link().threadEnded = false;
        ASSERT_EQ(Link().Open(), EFP_Success) << i;
        ASSERT_EQ(Link().Port().Close(), EFP_Success) << i;
    }
    // After forty fast open and close cycles, one thread end is awaited before a last open, which
    // must still run a command normally.
    ASSERT_TRUE(Link().DispatchUntil([&] { return Link().threadEnded; }, 2s));
    ASSERT_EQ(Link().Open(), EFP_Success);
    ASSERT_TRUE(Link().Send(StatusCommand()));
    EXPECT_EQ(Link().Names().back(), "WM_FP_OPERATION_END");
}

TEST_F(LinkOverPty, SequenceNumbersWrapWithinTheirProtocolRange)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    Link().Port().SetSequenceCounter(0xFF);
    ASSERT_TRUE(Link().Send(StatusCommand()));
    // From 0xFF the next Extended frame carries 0x81, the same number that follows 0x80.
    EXPECT_EQ(static_cast<uint8_t>(Link().writeFrames.at(0)[1]), 0x81);
    ASSERT_EQ(Link().Port().Close(), EFP_Success);

    ASSERT_EQ(Link().Open(br9600, protocol_Compatible), EFP_Success);
    Link().Port().SetSequenceCounter(0x7F);
    ASSERT_TRUE(Link().Send({"0001"}));
    // From 0x7F a Compatible frame wraps to 0x20, the bottom of its range.
    EXPECT_EQ(static_cast<uint8_t>(Link().writeFrames.at(0)[1]), 0x20);
}

// However early the cancel comes, even before the thread has taken the
// operation, the operation reports its end exactly once.
TEST_F(LinkOverPty, CancelRightAfterStartAlwaysEnds)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    std::atomic<int> processed{0};
    for (int i = 0; i < 200; ++i) {
        Link().Reset();
        Link().running_ = true;
        Link().Operations().StartOperation(std::make_unique<StatusSeries>(1, 0, processed));
        // Even rounds abort with true and odd rounds with false, so both cancel modes are tried
        // straight after the start.
        Link().Operations().AbortOperation(i % 2 == 0);
        ASSERT_TRUE(Link().DispatchUntil([&] { return !Link().running_; }, 3s)) << "round " << i;
        // Even rounds dispatch 5 ms more, so a second abort message posted late would be counted.
        Link().DispatchFor(std::chrono::milliseconds(i % 2 == 0 ? 5 : 0));
        EXPECT_EQ(Count(Link().Names(), "WM_FP_OPERATION_ABORTED"), 1u) << "round " << i;
        // A command left on the line ends before the next round starts.
        ASSERT_TRUE(Link().DispatchUntil([&] { return Link().Port().State() == EFP_S_Idle; }, 3s));
    }
    // No round gets as far as judging an answer.
    EXPECT_EQ(processed, 0);
}
