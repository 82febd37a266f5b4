// The link under stress: the threads held at the moments where their orders
// can cross, a printer whose answers never arrive intact, a line that only
// babbles, and the read time-out a silent printer is waited for.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "host_control_fixture.h"
#include "link/test_points.h"

namespace kelt::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Holds the link's threads at chosen points until the test lets them go.
// Every point is let go, and the hook removed, when the gates go.
class TLinkGates {
public:
    TLinkGates()
    {
        SetLinkPointHook([this](TLinkPoint point) { Reach(point); });
    }
    ~TLinkGates()
    {
        {
            std::lock_guard lock(mutex_);
            for (auto& [point, gate] : gates_)
                gate.open = true;
        }
        changed_.notify_all();
        SetLinkPointHook({});
    }
    TLinkGates(const TLinkGates&) = delete;
    TLinkGates& operator=(const TLinkGates&) = delete;

    // The next thread that reaches point waits there.
    void Close(TLinkPoint point)
    {
        std::lock_guard lock(mutex_);
        gates_[point] = Gate{};
    }
    void Open(TLinkPoint point)
    {
        {
            std::lock_guard lock(mutex_);
            gates_[point].open = true;
        }
        changed_.notify_all();
    }
    bool WaitReached(TLinkPoint point, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return gates_[point].reached; });
    }

private:
    struct Gate {
        bool open = false;
        bool reached = false;
    };

    void Reach(TLinkPoint point)
    {
        std::unique_lock lock(mutex_);
        auto found = gates_.find(point);
        if (found == gates_.end() || found->second.reached)
            return;  // only the first thread to arrive is held
        found->second.reached = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return gates_[point].open; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<TLinkPoint, Gate> gates_;
};

// A wait of the control that does not end by the limit fails the test with
// an exception out of the wait, instead of hanging the test run.
void BoundWaits(TFPCustomControl& control, std::chrono::milliseconds limit)
{
    control.SetMessagePump([&control, deadline = Clock::now() + limit] {
        if (Clock::now() > deadline)
            throw std::runtime_error("a wait of the control did not end");
        control.Window()->DispatchOne(20ms);
    });
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class LinkStress : public TLinkedControlTest {
protected:
    bool DispatchUntilIdle()
    {
        return DispatchUntil(Control(), [this] { return Control().State() == EFP_S_Idle; });
    }
};

// A command the port refuses (data just over its limit), cancelled before the
// refusal is handled: the cancel comes back and the link takes commands again.
TEST_F(LinkStress, CancelBeforeARefusalIsHandledComesBack)
{
    Control().SetSyncMode(false);
    ASSERT_TRUE(Control().OpenPort());
    ASSERT_TRUE(Control().InitCommand(0x0001, 0));
    ASSERT_TRUE(Control().AddDataField(std::string(2045, 'A')));  // 2049 data bytes with the code and extension
    ASSERT_TRUE(Control().SendCommand());
    ASSERT_TRUE(WaitFor([this] { return Control().Window()->Pending() > 0; })) << "the refusal is posted";

    BoundWaits(Control(), 10s);
    EXPECT_NO_THROW(Control().CancelOperation());
    EXPECT_EQ(Control().State(), EFP_S_Idle);

    ASSERT_TRUE(Control().CmdGetStatus()) << Control().LastError();
    ASSERT_TRUE(DispatchUntilIdle());
    EXPECT_EQ(Control().LastError(), EFP_Success);
    EXPECT_EQ(Sim().Record().Frames().size(), 1u);
    EXPECT_NO_THROW(Control().ClosePort());
}

// The operation thread is about to hand its command to the port when the
// command is purged: the command never reaches the printer, and the next one
// runs to its end.
TEST_F(LinkStress, PurgedCommandNeverReachesThePrinter)
{
    TLinkGates gates;
    Control().SetSyncMode(false);
    ASSERT_TRUE(Control().OpenPort());
    gates.Close(TLinkPoint::OperationBeforeSend);
    ASSERT_TRUE(Control().CmdGetStatus());
    ASSERT_TRUE(gates.WaitReached(TLinkPoint::OperationBeforeSend));

    // Let the thread go while the purge runs, after the purge has begun.
    std::thread release([&] {
        std::this_thread::sleep_for(30ms);
        gates.Open(TLinkPoint::OperationBeforeSend);
    });
    BoundWaits(Control(), 10s);
    Control().Purge();
    release.join();
    EXPECT_EQ(Control().State(), EFP_S_Idle);

    Control().SetSyncMode(true);
    EXPECT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().LastError(), EFP_Success);
    ASSERT_TRUE(Sim().Record().WaitForCommands(1, 2s));
    EXPECT_EQ(Sim().Record().Frames().size(), 1u) << "only the command sent after the purge";
}

// The port is closed while a command is on its way to it, and the comm
// thread's end is late: once the port reads as closed it can be opened again,
// and the old session's end does not close the new one.
TEST_F(LinkStress, LateEndOfAClosedSessionLeavesTheNextOneOpen)
{
    TLinkGates gates;
    Control().SetSyncMode(false);
    ASSERT_TRUE(Control().OpenPort());
    gates.Close(TLinkPoint::OperationBeforeSend);
    gates.Close(TLinkPoint::OperationEnded);
    gates.Close(TLinkPoint::CommBeforeThreadEnd);
    ASSERT_TRUE(Control().CmdGetStatus());
    ASSERT_TRUE(gates.WaitReached(TLinkPoint::OperationBeforeSend));

    ASSERT_TRUE(Control().ClosePort());
    ASSERT_TRUE(gates.WaitReached(TLinkPoint::CommBeforeThreadEnd));
    gates.Open(TLinkPoint::OperationBeforeSend);
    ASSERT_TRUE(gates.WaitReached(TLinkPoint::OperationEnded));
    Control().DispatchMessages();  // everything the operation thread posted

    gates.Open(TLinkPoint::OperationEnded);
    gates.Open(TLinkPoint::CommBeforeThreadEnd);
    ASSERT_TRUE(DispatchUntil(Control(), [this] { return Control().State() == EFP_S_Close; }));
    ASSERT_TRUE(Control().OpenPort()) << Control().LastError();
    Control().DispatchMessages();
    EXPECT_EQ(Control().State(), EFP_S_Idle);

    Control().SetSyncMode(true);
    EXPECT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().LastError(), EFP_Success);
    EXPECT_EQ(Control().State(), EFP_S_Idle);
}

// Answers that never come across with a good checksum: after a few NAKs the
// command ends with a read error instead of going on for as long as the
// printer talks.
TEST_F(LinkStress, AnswersThatNeverArriveIntactEndInAReadError)
{
    ASSERT_TRUE(Control().OpenPort());
    Sim().InjectFault({TFaultKind::Garbled, 1});
    BoundWaits(Control(), 20s);
    EXPECT_FALSE(Control().CmdGetStatus());
    EXPECT_EQ(Control().LastError(), EFP_E_ReadTimeOut);
    // Five answers refused, the last without a NAK.
    EXPECT_EQ(Sim().Record().NaksReceived(), 4u);

    EXPECT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

struct KeepAliveCase {
    const char* name;
    TKeepAlive sent;
    bool answered;  // the final answer, after the keep-alives, ends the command
};

void PrintTo(const KeepAliveCase& c, std::ostream* out) { *out << c.name; }

class LineLife : public LinkStress, public ::testing::WithParamInterface<KeepAliveCase> {};

// Only what the protocol defines as the printer's life keeps a command
// waiting past the read time-out: stray bytes on the line do not.
TEST_P(LineLife, KeepsTheCommandWaitingOnlyWhenItMeansLife)
{
    TTimeoutScope shortRead(kShortReadMs);
    ASSERT_TRUE(Control().OpenPort());
    Sim().SetCommandWorkTime(0x0001, TWorkTime{5 * kShortReadMs, kShortReadMs / 4, GetParam().sent});
    BoundWaits(Control(), 20s);
    EXPECT_EQ(Control().CmdGetStatus(), GetParam().answered);
    EXPECT_EQ(Control().LastError(), GetParam().answered ? EFP_Success : EFP_E_ReadTimeOut);
}

INSTANTIATE_TEST_SUITE_P(KeepAlives, LineLife, ::testing::Values(
    KeepAliveCase{"Dc2", TKeepAlive::Dc2, true},
    KeepAliveCase{"IntermediateAnswers", TKeepAlive::Intermediate, true},
    KeepAliveCase{"StrayBytes", TKeepAlive::Noise, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A printer that says nothing is waited for exactly the configured read
// time-out: not the write budget, not the default.
TEST_F(LinkStress, SilentPrinterIsWaitedForTheConfiguredReadTimeOut)
{
    constexpr int kReadMs = 2345;  // far from the default and from any write budget
    TTimeoutScope distinctive(kReadMs);
    ASSERT_TRUE(Control().OpenPort());
    Sim().InjectFault({TFaultKind::Silent, 1});
    const auto start = Clock::now();
    EXPECT_FALSE(Control().CmdGetStatus());
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_EQ(Control().LastError(), EFP_E_ReadTimeOut);
    EXPECT_GE(waited.count(), kReadMs);
    EXPECT_LT(waited.count(), kReadMs + 1000) << "a generous bound for a loaded machine";
}

} // namespace
} // namespace kelt::testing
