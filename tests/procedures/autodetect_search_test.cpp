// Finding the printer: the current pair first, then the candidates in order;
// any answer counts; a missing device costs nothing; cancel at any moment. In
// every case the port ends closed and the component synchronous again.

#include <vector>

#include "procedures/autodetect_search.h"
#include "procedures_fixture.h"

namespace kelt {
namespace {

using testing::ProceduresTest;
using testing::TTimeoutScope;

// 81 candidates are one USB pair plus 16 COM ports times 5 speeds. Each port tries 9600 first,
// then descends from 115200 to 19200.
TEST(AutodetectCandidates, UsbThenEveryComPortAtFiveSpeeds)
{
    const std::vector<TPortSpeed> pairs = AutodetectCandidates();
    ASSERT_EQ(pairs.size(), 81u);
    EXPECT_EQ(pairs[0], (TPortSpeed{USB, br9600}));
    const TBaudRate speeds[] = {br9600, br115200, br57600, br38400, br19200};
    for (int port = 0; port < 16; ++port)
        for (int s = 0; s < 5; ++s)
            EXPECT_EQ(pairs[1 + port * 5 + s], (TPortSpeed{static_cast<TCommPort>(port), speeds[s]}))
                << "COM" << port + 1 << " speed " << s;
}

TEST(AutodetectLabels, PortsAndSpeedsAsShown)
{
    EXPECT_EQ(PortLabel(Com1), "COM 1");
    EXPECT_EQ(PortLabel(Com16), "COM 16");
    EXPECT_EQ(PortLabel(USB), "USB");
    EXPECT_EQ(PortLabel(17), "???");
    EXPECT_EQ(BaudLabel(br1200), "1200 bps");
    EXPECT_EQ(BaudLabel(br115200), "115200 bps");
    EXPECT_EQ(BaudLabel(8), "????");
}

// One place for the emulator and one starting setting. Attempts count the current pair as attempt
// 1, then one per candidate up to the hit.
struct TFindCase {
    const char* name;
    int simBaud;
    int simPort;            // where the emulator is
    TPortSpeed current;     // what the component is set to
    TPortSpeed found;
    int attempts;
    bool refuses;           // the emulator refuses every command
};

std::ostream& operator<<(std::ostream& os, const TFindCase& c)
{
    return os << c.name;
}

class AutodetectFinds : public ProceduresTest, public ::testing::WithParamInterface<TFindCase> {
protected:
    int SimBaud() const override { return GetParam().simBaud; }
    // A short answer timeout makes each attempt at the wrong speed end quickly instead of waiting
    // out a long silence.
    TTimeoutScope shortSilence_{300};
};

// Attempts traced for ComPortAtAnotherSpeed: the current Com5/1200 is attempt 1 and USB is 2.
// Com1's five speeds are 3 to 7, then Com2 at 9600 is 8, at 115200 is 9 and at 57600 is 10.
TEST_P(AutodetectFinds, ThePrinterWhereItIs)
{
    const TFindCase& c = GetParam();
    // This puts the emulator behind the case's port; the others stay without a reachable device.
    Devices().Map(c.simPort, SimPath());
    FP().SetCommPort(c.current.port);
    FP().SetBaudRate(c.current.baud);
    if (c.refuses)
        Sim().ForceReturnCode(0x0001, kUntilCleared);

    std::vector<TAutodetectAction> actions;
    const TAutodetectResult result =
        RunAutodetect(Steps(), AutodetectCandidates(), {},
                      [&](TAutodetectAction action, const TPortSpeed&) { actions.push_back(action); });

    EXPECT_TRUE(result.found);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.pair, c.found);
    EXPECT_EQ(result.attempts, c.attempts);
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), TAutodetectAction::Detected);
    EXPECT_EQ(FP().State(), EFP_S_Close);
    EXPECT_TRUE(FP().SyncMode());
    // Only the attempts at the emulator's own speed reached it as a command.
    EXPECT_EQ(Sim().Record().CommandsHandled(), 1u);
    // And it is usable at once, in sync mode, on the found pair.
    FP().SetCommPort(result.pair.port);
    FP().SetBaudRate(result.pair.baud);
    // The forced code is cleared first, or the status check below would be refused too.
    Sim().ClearForcedReturnCode();
    Steps().OpenFPPort();
    EXPECT_TRUE(Steps().CheckAnswer(FP().CmdGetStatus(), false));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutodetectFinds,
    ::testing::Values(
        TFindCase{"CurrentPairFirst", 19200, Com3, {Com3, br19200}, {Com3, br19200}, 1, false},
        TFindCase{"ComPortAtAnotherSpeed", 57600, Com2, {Com5, br1200}, {Com2, br57600}, 10, false},
        TFindCase{"Usb", 9600, USB, {Com1, br1200}, {USB, br9600}, 2, false},
        TFindCase{"LastPairOfAll", 19200, Com16, {Com1, br1200}, {Com16, br19200}, 82, false},
        TFindCase{"ARefusalIsAnAnswer", 9600, Com1, {Com1, br9600}, {Com1, br9600}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

class AutodetectSearch : public ProceduresTest {};

// Nothing is mapped, so each open fails. That gives 82 OpenFailed actions: the current Com4/4800
// plus all 81 candidates, in order.
TEST_F(AutodetectSearch, NoPrinterAnywhereTriesEveryPairAndSaysSo)
{
    FP().SetCommPort(Com4);
    FP().SetBaudRate(br4800);
    std::vector<TPortSpeed> tried;
    std::vector<TAutodetectAction> actions;
    TAutodetectSearch search(Steps());
    search.OnPair = [&](const TPortSpeed& pair) { tried.push_back(pair); };
    search.OnAction = [&](TAutodetectAction action) { actions.push_back(action); };
    search.Start();
    // The search is driven by hand: after Start, the component is pumped once and the search
    // advanced, until it reports Finished.
    while (!search.Finished()) {
        FP().PumpOnce();
        search.Advance();
    }
    EXPECT_EQ(search.State(), TAutodetectSearch::TState::NotFound);
    ASSERT_EQ(tried.size(), 82u);
    EXPECT_EQ(tried.front(), (TPortSpeed{Com4, br4800}));
    EXPECT_EQ(std::vector<TPortSpeed>(tried.begin() + 1, tried.end()), AutodetectCandidates());
    EXPECT_EQ(actions.back(), TAutodetectAction::NoneDetected);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), TAutodetectAction::OpenFailed), 82);
    EXPECT_EQ(FP().State(), EFP_S_Close);
    EXPECT_TRUE(FP().SyncMode());
    // The pairs tried never reached the stored settings.
    TFPMirraHostControl stored(StorePath());
    EXPECT_EQ(stored.CommPort(), Com4);
    EXPECT_EQ(stored.BaudRate(), br4800);
}

// The cancel predicate turns true once the first attempt reports WaitingAnswer. The search must
// then stop within that attempt, with no command handled and the port closed, despite the 60000
// timeout.
TEST_F(AutodetectSearch, CancelInTheMiddleOfAnAttemptClosesThePortAtOnce)
{
    // The printer keeps quiet at this speed; the search must not sit out the silence.
    TTimeoutScope longSilence(60000);
    PrinterOn(Com1, br1200);
    bool waiting = false;
    const TAutodetectResult result = RunAutodetect(
        Steps(), AutodetectCandidates(), [&] { return waiting; },
        [&](TAutodetectAction action, const TPortSpeed&) {
            if (action == TAutodetectAction::WaitingAnswer)
                waiting = true;
        });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.attempts, 1);
    EXPECT_EQ(FP().State(), EFP_S_Close);
    EXPECT_TRUE(FP().SyncMode());
    EXPECT_EQ(Sim().Record().CommandsHandled(), 0u);
}

// Destroying a search while it awaits an answer must still close the port and bring back sync
// mode.
TEST_F(AutodetectSearch, AnAbandonedSearchLeavesTheComponentClosedAndSynchronous)
{
    TTimeoutScope longSilence(60000);
    PrinterOn(Com1, br1200);
    {
        TAutodetectSearch search(Steps());
        search.Start();
        ASSERT_EQ(search.State(), TAutodetectSearch::TState::WaitingAnswer);
        // While an attempt is in flight, the component runs asynchronously.
        EXPECT_FALSE(FP().SyncMode());
    }
    EXPECT_EQ(FP().State(), EFP_S_Close);
    EXPECT_TRUE(FP().SyncMode());
}

} // namespace
} // namespace kelt
