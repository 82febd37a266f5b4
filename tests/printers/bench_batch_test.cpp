// The same work on many printers at once, each on its own worker: what each
// emulator ends up with, what the report says of each, and a stop that
// leaves no document open anywhere.

#include <gtest/gtest.h>

#include <mutex>

#include "bench_fixture.h"
#include "file_text.h"
#include "printers/batch_procedures.h"
#include "printers/batch_report.h"
#include "printers/printer_run.h"
#include "printers/printer_worker.h"
#include "sim/sim_fault.h"

namespace kelt::testing {
namespace {

using namespace std::chrono_literals;

class BenchBatch : public BenchTest {
protected:
    // Runs the procedures on every entry's printer through TPrinterRun; each worker stores its
    // records in its own slot under the mutex, so the flattened list follows entry order, not the
    // order workers finish. The meanwhile callback runs on the test thread after Start, which lets
    // a test cancel mid-run.
    std::vector<TBatchRecord> RunBatch(const std::vector<TBatchProcedure>& procedures, const TBatchInputs& inputs,
                                       const std::function<void(TPrinterRun&)>& meanwhile = {})
    {
        std::mutex lock;
        // Sized before Start so no worker ever resizes the vector another worker is writing into.
        std::vector<std::vector<TBatchRecord>> results(Entries().size());
        TPrinterRun run(Entries(), 0, [&](TPrinterSession& session, size_t index) {
            std::vector<TBatchRecord> records = RunBatchOnPrinter(session, procedures, inputs);
            std::lock_guard guard(lock);
            results[index] = std::move(records);
        });
        run.Start();
        if (meanwhile)
            meanwhile(run);
        EXPECT_TRUE(run.WaitFor(60s));
        std::vector<TBatchRecord> records;
        for (const auto& r : results)
            records.insert(records.end(), r.begin(), r.end());
        return records;
    }

    // When nothing matches, the test is marked failed and a static empty record is returned, so
    // the caller can keep checking without a dangling reference.
    static const TBatchRecord& Find(const std::vector<TBatchRecord>& records, const std::string& printer,
                                    TBatchProcedure procedure)
    {
        for (const TBatchRecord& r : records)
            if (r.printer == printer && r.procedure == procedure)
                return r;
        static const TBatchRecord none;
        ADD_FAILURE() << "no record for " << printer << " " << BatchProcedureDef(procedure).key;
        return none;
    }
};

TEST_F(BenchBatch, ClockAndLinesReachEveryPrinterThatAnswersAndTheReportSaysOfEach)
{
    StartBench({
        {"Caja 1"},
        {"Caja 2", 115200, {}, TSimStartDocument::None, true},
        {"Rechaza"},
        {"Callada", 9600},
    });
    // Until cleared, every command this emulator gets is refused with 0x0101, the Lines
    // procedure's included.
    Sim(2).ForceReturnCode(0x0101, kUntilCleared);
    // Clocks moved three hours off, so a working Clock procedure shows as the clock back within
    // five seconds of the PC's.
    for (size_t i : {0u, 1u})
        Sim(i).Printer().With([](TPrinterData& d) { d.offset += std::chrono::hours(3); });

    TBatchInputs inputs;
    inputs.lines[0] = "^eCASA CENTRAL";
    inputs.lines[10] = "Gracias por su compra";
    inputs.lines[29] = "Inicio de actividades: 01/03/2025";
    const std::vector<TBatchProcedure> procedures = {TBatchProcedure::Clock, TBatchProcedure::Lines};
    const std::vector<TBatchRecord> records = RunBatch(procedures, inputs);
    // Four printers times two procedures.
    ASSERT_EQ(records.size(), 8u);

    for (size_t i : {0u, 1u}) {
        const std::string name = Entries()[i].name;
        EXPECT_EQ(Find(records, name, TBatchProcedure::Clock).outcome, TStepOutcome::Ok) << name;
        const TBatchRecord& lines = Find(records, name, TBatchProcedure::Lines);
        EXPECT_EQ(lines.outcome, TStepOutcome::Ok) << name << ": " << lines.message;
        // Only three lines were given, yet thirty are sent: the unset ones go out empty, which is
        // why header[1] and shopInfo[0] end up blank.
        EXPECT_EQ(lines.message, "30 líneas enviadas");
        Sim(i).Printer().With([&](TPrinterData& d) {
            // The "^e" at the start of the input reaches the header as the bytes 0x1B 0x01 ahead
            // of the text.
            EXPECT_EQ(d.header[0], "\x1b\x01" "CASA CENTRAL") << name;
            EXPECT_EQ(d.header[1], "") << name;
            EXPECT_EQ(d.trailer[0], "Gracias por su compra") << name;
            // The demonstration unit's own establishment lines are gone with the rest.
            EXPECT_EQ(d.shopInfo[0], "") << name;
            EXPECT_EQ(d.shopInfo[9], "Inicio de actividades: 01/03/2025") << name;
        });
        const auto off = Sim(i).Printer().Now() - std::chrono::system_clock::now();
        EXPECT_LT(std::chrono::abs(std::chrono::duration_cast<std::chrono::seconds>(off)), 5s) << name;
    }

    const TBatchRecord& refusedClock = Find(records, "Rechaza", TBatchProcedure::Clock);
    EXPECT_EQ(refusedClock.outcome, TStepOutcome::Refused);
    EXPECT_EQ(refusedClock.returnCode, 0x0101);
    EXPECT_EQ(refusedClock.returnText, "Comando inválido para el estado actual");
    // A refusal does not keep the next procedure from being tried.
    EXPECT_EQ(Find(records, "Rechaza", TBatchProcedure::Lines).outcome, TStepOutcome::Refused);

    const TBatchRecord& silent = Find(records, "Callada", TBatchProcedure::Clock);
    EXPECT_EQ(silent.outcome, TStepOutcome::Failed);
    // With no answer, the detail carries the read timeout and there is no return text.
    EXPECT_NE(silent.message.find("Time Out de lectura"), std::string::npos) << silent.message;
    EXPECT_EQ(silent.returnText, "");
    // A line that failed is not waited out again.
    EXPECT_EQ(Find(records, "Callada", TBatchProcedure::Lines).outcome, TStepOutcome::Skipped);
    // The silent printer never handled a single command.
    EXPECT_EQ(Sim(3).Record().CommandsHandled(), 0u);

    // 2, because a line failure outranks the refusals.
    EXPECT_EQ(BatchExitCode(records), 2);
    TBatchReportFiles files;
    std::string error;
    ASSERT_TRUE(WriteBatchReport(dir_.File("lote"), records, procedures, {}, {}, files, error)) << error;
    const std::string csv = ReadFileText(files.csv);
    EXPECT_NE(csv.find("Caja 2," + Entries()[1].port + ",Fecha y hora de la PC"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",rechazado,0101,Comando inválido para el estado actual,"), std::string::npos) << csv;
    // The skipped procedure's row: "no se hizo", no code, no text, and "no se intentó" as detail.
    EXPECT_NE(csv.find(",no se hizo,,,no se intentó"), std::string::npos) << csv;
}

TEST_F(BenchBatch, ATicketAndAnXReportGiveTheirNumbersAndTheFullTestItsFile)
{
    StartBench({{"Caja 1"}, {"Caja 2"}});
    TBatchInputs inputs;
    inputs.diagDir = dir_.File("Diagnosticos");
    inputs.printFiscalCharsDoc = false;
    const std::vector<TBatchRecord> records = RunBatch(
        {TBatchProcedure::SampleTicket, TBatchProcedure::XReport, TBatchProcedure::FullTest}, inputs);
    for (size_t i : {0u, 1u}) {
        const std::string name = Entries()[i].name;
        const TBatchRecord& ticket = Find(records, name, TBatchProcedure::SampleTicket);
        EXPECT_EQ(ticket.outcome, TStepOutcome::Ok) << ticket.message;
        // Each emulator numbers its own documents, so both printers report ticket 1 and X report
        // 1.
        EXPECT_EQ(ticket.documents, std::vector<std::string>{"1"});
        EXPECT_EQ(Find(records, name, TBatchProcedure::XReport).documents, std::vector<std::string>{"1"});
        const TBatchRecord& diag = Find(records, name, TBatchProcedure::FullTest);
        EXPECT_EQ(diag.outcome, TStepOutcome::Ok) << diag.message;
        ASSERT_EQ(diag.files.size(), 1u);
        // Each printer's file in a folder of its own: two emulators share a serial number.
        EXPECT_EQ(diag.files[0].rfind(dir_.File("Diagnosticos/" + name + "/EMK0000001_"), 0), 0u) << diag.files[0];
        EXPECT_NE(ReadFileText(diag.files[0]).find("<SerialNumber>EMK0000001</SerialNumber>"), std::string::npos);
        // The ticket came out first, numbered as the record says.
        const std::vector<std::string> printed = Sim(i).Printer().Printed();
        ASSERT_FALSE(printed.empty());
        EXPECT_NE(printed.front().find("Nro. T. 00000001"), std::string::npos) << printed.front();
    }
}

TEST_F(BenchBatch, CancelStopsEveryPrinterAndCancelsTheDocumentsLeftOpen)
{
    StartBench({{"Caja 1"}, {"Caja 2"}, {"Caja 3"}});
    // The ticket's item keeps each printer busy long enough to be stopped.
    for (size_t i = 0; i < 3; ++i)
        Sim(i).SetCommandWorkTime(0x0A02, TWorkTime{900, 150, TKeepAlive::Dc2});
    const std::vector<TBatchRecord> records =
        RunBatch({TBatchProcedure::SampleTicket, TBatchProcedure::XReport}, {}, [&](TPrinterRun& run) {
            // Waits up to 400 times 10 ms, four seconds, for each printer to have a ticket open
            // before cancelling.
            for (size_t i = 0; i < 3; ++i)
                for (int wait = 0; wait < 400 && Sim(i).Printer().Document() != TSimDocKind::Ticket; ++wait)
                    std::this_thread::sleep_for(10ms);
            run.Cancel();
        });
    // Three printers times two procedures: the X report that was never started still gets a
    // record, marked Cancelled.
    ASSERT_EQ(records.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = Entries()[i].name;
        const TBatchRecord& ticket = Find(records, name, TBatchProcedure::SampleTicket);
        EXPECT_EQ(ticket.outcome, TStepOutcome::Cancelled) << name << ": " << ticket.message;
        EXPECT_NE(ticket.message.find("se canceló lo que quedó abierto"), std::string::npos) << ticket.message;
        EXPECT_EQ(Find(records, name, TBatchProcedure::XReport).outcome, TStepOutcome::Cancelled);
        // No document left open, and the last thing printed carries the cancellation mark.
        EXPECT_EQ(Sim(i).Printer().Document(), TSimDocKind::None) << name;
        EXPECT_NE(Sim(i).Printer().LastPrinted().find("CANCELADO"), std::string::npos) << name;
    }
    EXPECT_EQ(BatchExitCode(records), 130);
}

TEST_F(BenchBatch, ALogoStoppedHalfWayLeavesThePrinterOutOfTheLogoState)
{
    StartBench({{"Caja 1"}});
    TBatchInputs inputs;
    inputs.logoFile = KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp";
    ASSERT_EQ(BatchInputsProblem({TBatchProcedure::Logo}, inputs), "");
    const std::vector<TBatchRecord> records = RunBatch({TBatchProcedure::Logo}, inputs, [&](TPrinterRun& run) {
        // Once a few blocks are in.
        Sim(0).Record().WaitForCommands(6, 10s);
        run.Cancel();
    });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].outcome, TStepOutcome::Cancelled) << records[0].message;
    Sim(0).Printer().With([](TPrinterData& d) {
        // The printer is back out of the logo sub-state, and no user logo is left stored.
        EXPECT_EQ(d.subState, TSimSubState::Nothing);
        EXPECT_FALSE(d.userLogo);
    });
}

TEST(BatchInputs, WhatIsMissingIsSaidBeforeAnyPrinterIsSpokenTo)
{
    TBatchInputs inputs;
    // An empty string means the inputs are enough; otherwise the text names what is missing.
    EXPECT_EQ(BatchInputsProblem({}, inputs), "elija al menos un procedimiento");
    EXPECT_EQ(BatchInputsProblem({TBatchProcedure::Logo}, inputs), "elija el bitmap del logo");
    inputs.logoFile = KELT_BMP_FIXTURES "/corrupt_not_bitmap.bmp";
    EXPECT_NE(BatchInputsProblem({TBatchProcedure::Logo}, inputs).find("no es un bitmap"), std::string::npos);
    // Clock and XReport need no logo file, so the corrupt bitmap does not matter when Logo is not
    // chosen.
    EXPECT_EQ(BatchInputsProblem({TBatchProcedure::Clock, TBatchProcedure::XReport}, inputs), "");
}

TEST(BatchProcedures, NeitherAZClosingNorFiscalizationIsAmongThem)
{
    for (const TBatchProcedureDef& def : BatchProcedures()) {
        // The check is on the display names: no "Z", and nothing containing "iscaliza".
        EXPECT_EQ(std::string(def.name).find("Z"), std::string::npos) << def.name;
        EXPECT_EQ(std::string(def.name).find("iscaliza"), std::string::npos) << def.name;
    }
    // The key "z" matches no procedure, while "lines" maps to Lines.
    EXPECT_FALSE(BatchProcedureByKey("z").has_value());
    EXPECT_EQ(BatchProcedureByKey("lines"), TBatchProcedure::Lines);
}

} // namespace
} // namespace kelt::testing
