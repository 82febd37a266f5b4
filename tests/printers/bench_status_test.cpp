// Many printers at a glance: each read on its own worker, and the table's
// cells in the status monitor's words and tones, checked against the
// emulators' states; a silent printer's speed found among the five.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

#include "bench_fixture.h"
#include "printers/printer_run.h"
#include "printers/printer_status.h"
#include "printers/printer_worker.h"
#include "printers/speed_search.h"
#include "sim/sim_fault.h"

namespace kelt::testing {
namespace {

using namespace std::chrono_literals;

// Runs ReadPrinterStatus on every entry through one TPrinterRun and files each result under the
// entry's index, so the returned vector lines up with printers whatever order the workers finish
// in. A slot stays empty only if its callback never stored a status.
std::vector<std::optional<TPrinterStatus>> ReadAll(const std::vector<TPrinterEntry>& printers, int jobs = 0)
{
    // The callbacks run on worker threads, so writes into the shared vector go through this mutex.
    std::mutex lock;
    std::vector<std::optional<TPrinterStatus>> statuses(printers.size());
    TPrinterRun run(printers, jobs, [&](TPrinterSession& session, size_t index) {
        TPrinterStatus status = ReadPrinterStatus(session);
        std::lock_guard guard(lock);
        statuses[index] = std::move(status);
    });
    run.Start();
    // EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions returning
    // void; after a timeout the partly filled vector is still returned.
    EXPECT_TRUE(run.WaitFor(30s));
    return statuses;
}

class BenchStatus : public BenchTest {};

TEST_F(BenchStatus, EachPrinterShowsItsOwnState)
{
    // Indices used below: 0 untouched, 1 cover open with a ticket open, 2 memory almost full and
    // paper near its end, 3 training mode, 4 an emulator at 9600 while its entry lists the default
    // 115200 so it never answers, 5 refusing every command, 6 out of paper and reached through
    // ser2net.
    StartBench({
        {"Normal"},
        {"Tapa y tique", 115200, {{"--cover", "open"}}, TSimStartDocument::Ticket},
        {"Memoria", 115200, {{"--memory", "almost-full"}, {"--receipt", "near-end"}}},
        {"Entrenamiento", 115200, {{"--mode", "training"}}},
        {"Callada", 9600},
        {"Rechaza"},
        {"Por red", 115200, {{"--receipt", "out"}}, TSimStartDocument::None, true},
    });
    // Forced until cleared, so printer 5 gets the same return code for the status query and for
    // the clock query that follows.
    Sim(5).ForceReturnCode(0x0101, kUntilCleared);
    const auto statuses = ReadAll(Entries());
    // Even silent printer 4 must yield a status, which is what lets the cells below describe it.
    ASSERT_EQ(statuses.size(), 7u);
    for (const auto& status : statuses)
        ASSERT_TRUE(status.has_value());

    // Dereferencing is sound here because every slot was checked for a value above.
    auto cell = [&](size_t i, TStatusColumn column) { return StatusCell(Entries()[i], &*statuses[i], column); };
    struct Expected {
        size_t printer;
        TStatusColumn column;
        const char* text;
        TRowTone tone;
    };
    // Each row names one cell of the table and the text and tone it must show.
    const Expected expected[] = {
        {0, TStatusColumn::State, "Normal", TRowTone::Plain},
        {0, TStatusColumn::Mode, "Fiscalizado", TRowTone::Plain},
        {0, TStatusColumn::ReturnCode, "0000 - Resultado exitoso", TRowTone::Plain},
        {1, TStatusColumn::State, "Atención", TRowTone::Caution},
        {1, TStatusColumn::Cover, "Tapa abierta", TRowTone::Caution},
        {1, TStatusColumn::Document, "Tique", TRowTone::Plain},
        {2, TStatusColumn::FiscalMemory, "Casi llena", TRowTone::Caution},
        {2, TStatusColumn::Receipt, "Poco papel", TRowTone::Caution},
        // Paper near its end speaks over the memory, as in the status monitor.
        {2, TStatusColumn::State, "Atención", TRowTone::Caution},
        {3, TStatusColumn::Mode, "Entrenamiento", TRowTone::Plain},
        {3, TStatusColumn::State, "Entrenamiento", TRowTone::Plain},
        {4, TStatusColumn::State, "Error", TRowTone::Alarm},
        {4, TStatusColumn::Mode, "", TRowTone::Plain},
        {5, TStatusColumn::ReturnCode, "0101 - Comando inválido para el estado actual", TRowTone::Alarm},
        {5, TStatusColumn::State, "Error", TRowTone::Alarm},
        {6, TStatusColumn::Receipt, "SIN PAPEL", TRowTone::Alarm},
        {6, TStatusColumn::State, "Sin papel", TRowTone::Alarm},
        {6, TStatusColumn::Online, "Online", TRowTone::Plain},
    };
    for (const Expected& e : expected) {
        const TStatusCell c = cell(e.printer, e.column);
        // On a failure, the printer's name and the column title say which cell differed.
        EXPECT_EQ(c.text, e.text) << Entries()[e.printer].name << ", " << StatusColumnTitle(e.column);
        EXPECT_EQ(c.tone, e.tone) << Entries()[e.printer].name << ", " << StatusColumnTitle(e.column);
    }
    // The silent one says why, in the words of its own port and speed.
    const TStatusCell silent = cell(4, TStatusColumn::ReturnCode);
    // The reason quotes the speed from the list entry (115200), not the 9600 the emulator actually
    // runs at.
    EXPECT_NE(silent.text.find("Time Out de lectura — no responde a 115200 bit/s"), std::string::npos) << silent.text;
    EXPECT_EQ(silent.tone, TRowTone::Alarm);
    // The clock of every printer that answered is the computer's.
    for (size_t i : {0u, 1u, 2u, 3u, 6u}) {
        const std::optional<long long> offset = ClockOffsetSeconds(*statuses[i]);
        ASSERT_TRUE(offset.has_value()) << Entries()[i].name;
        EXPECT_LE(std::llabs(*offset), 2) << Entries()[i].name;
        EXPECT_NE(cell(i, TStatusColumn::Clock).text.find("(en hora)"), std::string::npos);
    }
    // A printer that refuses even the clock query shows no clock.
    EXPECT_FALSE(statuses[5]->printerClock.has_value());
}

// The device path lies inside the temp dir and is never created, so opening it fails. The State
// cell shows only a Caution, while the ReturnCode cell gives the reason as an Alarm.
TEST_F(BenchStatus, AnUnpluggedAdapterSaysSoAndShowsOffline)
{
    const std::string gone = dir_.File("usb-FTDI_A10K1234");
    const std::vector<TPrinterEntry> printers = {TPrinterEntry{"Desenchufada", gone, br9600, protocol_Extended, {}}};
    const auto statuses = ReadAll(printers);
    ASSERT_TRUE(statuses[0].has_value());
    EXPECT_FALSE(statuses[0]->answered);
    const TStatusCell state = StatusCell(printers[0], &*statuses[0], TStatusColumn::State);
    EXPECT_EQ(state.text, "Offline");
    EXPECT_EQ(state.tone, TRowTone::Caution);
    const TStatusCell why = StatusCell(printers[0], &*statuses[0], TStatusColumn::ReturnCode);
    EXPECT_EQ(why.text, "El dispositivo " + gone + " no existe");
    EXPECT_EQ(why.tone, TRowTone::Alarm);
}

TEST_F(BenchStatus, AClockOffIsShownAgainstTheComputers)
{
    StartBench({{"Atrasada"}});
    // Moves the emulator's clock 7 minutes back; 7 × 60 gives the expected offset of −420 s,
    // within 2 s.
    Sim(0).Printer().With([](TPrinterData& d) { d.offset -= std::chrono::minutes(7); });
    const auto statuses = ReadAll(Entries());
    const std::optional<long long> offset = ClockOffsetSeconds(*statuses[0]);
    ASSERT_TRUE(offset.has_value());
    EXPECT_NEAR(static_cast<double>(*offset), -420.0, 2.0);
    const TStatusCell clock = StatusCell(Entries()[0], &*statuses[0], TStatusColumn::Clock);
    EXPECT_NE(clock.text.find("(-7 min)"), std::string::npos) << clock.text;
    EXPECT_EQ(clock.tone, TRowTone::Caution);
}

// None of the six ports exists, and the callback never touches its session; it only measures how
// many callbacks overlap and on which threads they run.
TEST_F(BenchStatus, EveryPrinterHasItsOwnWorkerAndNoMoreThanJobsWorkAtOnce)
{
    std::vector<TPrinterEntry> printers;
    for (int i = 0; i < 6; ++i)
        printers.push_back(TPrinterEntry{"P" + std::to_string(i), dir_.File("none" + std::to_string(i)), br9600,
                                         protocol_Extended, {}});
    std::atomic<int> working{0};
    std::atomic<int> most{0};
    std::mutex lock;
    std::set<std::thread::id> threads;
    TPrinterRun run(printers, 2, [&](TPrinterSession&, size_t) {
        // working counts the callbacks in progress. The loop raises most to now: on failure
        // compare_exchange_weak reloads seen, and the loop stops once most is at least now.
        const int now = ++working;
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        {
            std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
        }
        // The sleep keeps the callbacks running long enough to overlap, so with six printers and
        // jobs set to 2 the peak should reach exactly 2.
        std::this_thread::sleep_for(60ms);
        --working;
    });
    std::atomic<bool> finished{false};
    run.OnFinished = [&] { finished = true; };
    run.Start();
    ASSERT_TRUE(run.WaitFor(10s));
    EXPECT_EQ(most.load(), 2);
    // Six distinct thread ids: each printer gets a thread of its own, even though no more than two
    // run at once.
    EXPECT_EQ(threads.size(), 6u);
    EXPECT_TRUE(finished);
}

TEST_F(BenchStatus, ASilentPrinterIsFoundAtItsOwnSpeed)
{
    // The emulator runs at 38400 while the entry lists 9600, so the listed speed fails first.
    StartBench({{"Otra velocidad", 38400, {}, TSimStartDocument::None, false, br9600}});
    std::optional<TSpeedSearch> found;
    std::vector<TBaudRate> tried;
    TPrinterRun run(Entries(), 0, [&](TPrinterSession& session, size_t) {
        found = SearchPrinterSpeed(session, [&](TBaudRate baud) { tried.push_back(baud); });
    });
    run.Start();
    ASSERT_TRUE(run.WaitFor(30s));
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->found) << found->message;
    EXPECT_EQ(found->baud, br38400);
    EXPECT_EQ(found->message, "responde a 38400 bit/s");
    // The listed speed is tried first, then 115200, 57600 and 38400, stopping at the first that
    // answers.
    EXPECT_EQ(tried, (std::vector<TBaudRate>{br9600, br115200, br57600, br38400}));
}

TEST_F(BenchStatus, AStopLetsTheExchangeOnTheLineEndAndSendsNothingMore)
{
    StartBench({{"Lenta"}});
    // The status query keeps the printer busy a while; the stop comes meanwhile.
    Sim(0).SetCommandWorkTime(0x0001, TWorkTime{800, 200, TKeepAlive::Dc2});
    std::atomic<bool> cancelled{false};
    TPrinterRun run(Entries(), 0, [&](TPrinterSession& session, size_t) {
        try {
            ReadPrinterStatus(session);
        } catch (const EJobCancelled&) {
            cancelled = true;
        }
    });
    run.Start();
    // Waiting for the first recorded frame means the cancel lands while the status query is
    // already on the line.
    ASSERT_TRUE(Sim(0).Record().WaitForFrames(1, 5s));
    run.Cancel();
    ASSERT_TRUE(run.WaitFor(10s));
    // The cancel reaches the callback as EJobCancelled thrown out of ReadPrinterStatus.
    EXPECT_TRUE(cancelled);
    // The status query was answered and acknowledged; the clock query never went out.
    EXPECT_EQ(Sim(0).Record().CommandsHandled(), 1u);
    EXPECT_EQ(Sim(0).Record().Frames().size(), 1u);
}

} // namespace
} // namespace kelt::testing
