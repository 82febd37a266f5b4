// The printed audits against the printer emulator's journal of closings.

#include <functional>

#include "paper_lines.h"
#include "procedure_fixture.h"
#include "procedures/audit_procedures.h"
#include "procedures/procedure_cancel.h"
#include "procedures/procedure_error.h"
#include "procedures/sample_documents.h"
#include "z_closings.h"

namespace kelt {
namespace {

using testing::ProcedureTest;

// Fixture for the audit tests: before each test, the emulator's journal is given eight daily Z
// closings, so Z 1 to 8 or 1 to 8 March is a range the printer can serve. The Z 40 to 50 test
// shows a range past them being refused.
class Audit : public ProcedureTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that Sim() is ready before the closings are written into
        // its printer data.
        ProcedureTest::SetUp();
        // Closings 1 to 8 on the 1st to the 8th of March 2024.
        Sim().Printer().With([](TPrinterData& d) {
            // This assignment replaces whatever closings the base setup left, so every test sees
            // exactly these eight.
            d.zClosings = kelt::testing::DailyZClosings(8, "0324");
        });
    }
    // This is true while the emulator's sub-state still marks an audit in progress. The tests
    // check it after each procedure, finished, cancelled or following a left-open audit, to prove
    // that none leaves the printer stuck in audit.
    bool AuditOpen()
    {
        return Sim().Printer().With([](const TPrinterData& d) { return d.subState == TSimSubState::AuditInProg; });
    }
};

// One summary variant: how its range is given, which set it reads, the command code it must send
// and the text fields that command must carry.
struct SummaryCase {
    const char* name;
    bool byDate;
    bool counterSet;
    uint16_t code;
    std::vector<std::string> fields;
    friend void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }
};

class AuditSummary : public Audit, public ::testing::WithParamInterface<SummaryCase> {};

// A summary sends exactly two commands: the 0x0001 every procedure sends first, then one summary
// command with extension 1 whose fields are the range bounds.
TEST_P(AuditSummary, SendsTheCommandOfItsSetAndRange)
{
    const SummaryCase& c = GetParam();
    // Both forms describe the same span, closings 2 to 5. Dates travel as DDMMYY, so 2 March 2024
    // becomes "020324".
    const TAuditRange range = c.byDate ? AuditRangeByDate(AuditDate(2024, 3, 2), AuditDate(2024, 3, 5))
                                       : AuditRangeByZ("2", "5");
    PrintAuditSummary(Steps(), range, c.counterSet);
    const auto received = Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].code, 0x0001);
    EXPECT_EQ(received[1].code, c.code);
    EXPECT_EQ(received[1].extension, 1);
    EXPECT_EQ(received[1].data, c.fields);
}

// The codes show the pattern. Going from date to Z adds 1 (0x0810 to 0x0811), and the counter set
// adds 0x0010 (0x0810 to 0x0820).
INSTANTIATE_TEST_SUITE_P(
    Sets, AuditSummary,
    ::testing::Values(SummaryCase{"ByDate", true, false, 0x0810, {"020324", "050324"}},
                      SummaryCase{"ByZ", false, false, 0x0811, {"2", "5"}},
                      SummaryCase{"ByDateOnTheCounterSet", true, true, 0x0820, {"020324", "050324"}},
                      SummaryCase{"ByZOnTheCounterSet", false, true, 0x0821, {"2", "5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The widest Z range parses to numbers 1 and 9999, but the command fields carry the text exactly
// as typed, not padded.
TEST_F(Audit, TheDefaultZRangeTravelsAsTyped)
{
    const TAuditRange range = AuditRangeByZ("1", "9999");
    EXPECT_EQ(range.fromZ, 1);
    EXPECT_EQ(range.toZ, 9999);
    PrintAuditSummary(Steps(), range, false);
    EXPECT_EQ(Received().back().data, (std::vector<std::string>{"1", "9999"}));
}

// The pairs are an empty start, an empty end, a number too large and a negative one. Each must
// throw from AuditRangeByZ itself, so no command is ever sent.
TEST_F(Audit, AZTextThatIsNotANumberEndsBeforeAnyCommand)
{
    for (auto [from, to] : {std::pair{"", "5"}, std::pair{"1", ""}, std::pair{"1", "40000"}, std::pair{"-1", "5"}})
        EXPECT_THROW(AuditRangeByZ(from, to), EProcedureError) << from << " " << to;
}

// One closing fits in one page. The sequence is start 0x0813, a single continue 0x0814 and end
// 0x0815, and the page callback is called once, with page 1.
TEST_F(Audit, ADetailWhoseFirstPageIsTheLastSendsStartOneContinueAndEnd)
{
    std::vector<int> pages;
    const auto outcome = PrintAuditDetail(Steps(), AuditRangeByZ("3", "3"), false, nullptr,
                                          [&](int asked) { pages.push_back(asked); });
    EXPECT_EQ(outcome, TAuditOutcome::Finished);
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0813, 0x0814, 0x0815}));
    EXPECT_EQ(pages, std::vector<int>{1});
    EXPECT_FALSE(AuditOpen());
}

// Counter-set detail by date, 1 to 8 March: ten records (header, eight closings, summary) at three
// a page need ceil(10/3) = 4 pages. That gives one continue (0x0824) per page between start 0x0822
// and end 0x0825.
TEST_F(Audit, ALongDetailAsksForPagesUntilNoneRemain)
{
    std::vector<int> pages;
    PrintAuditDetail(Steps(), AuditRangeByDate("010324", "080324"), true, nullptr,
                     [&](int asked) { pages.push_back(asked); });
    // A header, eight closings and a summary, three records a page.
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0822, 0x0824, 0x0824, 0x0824, 0x0824, 0x0825}));
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(AuditOpen());
}

// Cancelling is checked on both sets, with the cancel requested inside the callback for page 2.
TEST_F(Audit, ACancelledDetailEndsAfterThePageAskedForAndLeavesNoAuditOpen)
{
    for (bool counterSet : {false, true}) {
        // This drops the commands recorded on the previous pass, so each comparison sees only this
        // pass's list.
        Forget();
        TProcedureCancel cancel;
        const auto outcome = PrintAuditDetail(Steps(), AuditRangeByZ("1", "8"), counterSet, &cancel, [&](int asked) {
            if (asked == 2)
                cancel.Request();
        });
        EXPECT_EQ(outcome, TAuditOutcome::Cancelled);
        const uint16_t set = counterSet ? 0x0010 : 0;
        // The page-2 continue still goes out because the cancel is requested only after it was
        // asked for. Then the cancel code (0x0816, or 0x0826 on the counter set) replaces the end
        // command.
        EXPECT_EQ(ReceivedCodes(),
                  (std::vector<uint16_t>{0x0001, uint16_t(0x0813 + set), uint16_t(0x0814 + set),
                                         uint16_t(0x0814 + set), uint16_t(0x0816 + set)}));
        EXPECT_FALSE(AuditOpen());
    }
}

// The printed report is rebuilt from the pages for Z 3 to 5. Bounds print as four digits, closing
// 4 appears with its date, and closing 6, outside the range, does not.
TEST_F(Audit, ADetailThePrinterHandsOutWholeIsPrintedAsAReportOfItsRange)
{
    PrintAuditDetail(Steps(), AuditRangeByZ("3", "5"), false);
    const std::string paper = Paper();
    EXPECT_TRUE(HasLine(paper, Center("AUDITORIA DETALLADA"))) << paper;
    EXPECT_TRUE(HasLine(paper, LR("Desde Z:", "0003"))) << paper;
    EXPECT_TRUE(HasLine(paper, LR("Hasta Z:", "0005"))) << paper;
    EXPECT_TRUE(HasLine(paper, LR("Z 0004", "04/03/24"))) << paper;
    EXPECT_FALSE(HasLine(paper, LR("Z 0006", "06/03/24"))) << paper;
}

// When the cancel is already requested before the call, no report heading reaches the paper.
TEST_F(Audit, ACancelledDetailPrintsNoReport)
{
    TProcedureCancel cancel;
    cancel.Request();
    PrintAuditDetail(Steps(), AuditRangeByZ("1", "8"), true, &cancel);
    EXPECT_EQ(Paper().find("AUDITORIA DETALLADA"), std::string::npos) << Paper();
}

// A detailed audit left open in the printer (a cable pulled mid-report): the
// next procedure's SyncFP must find it in the status and cancel it with the
// command of its own set, so whatever follows goes through.
struct LeftOpenCase {
    const char* name;
    bool counterSet;
    uint16_t cancelCode;
    // The procedure run after the audit was left open; it receives the same steps the test uses.
    std::function<void(TPrinterSteps&)> next;
    const char* printed;   // what the next procedure puts on the paper
};

class AuditLeftOpen : public Audit, public ::testing::WithParamInterface<LeftOpenCase> {};

// The audit is opened with raw component commands, so no procedure knows of it. The next procedure
// must still send, right after 0x0001, the cancel code of the set that was left open, not of its
// own set.
TEST_P(AuditLeftOpen, IsCancelledByTheNextProcedureWhichSucceeds)
{
    const LeftOpenCase& c = GetParam();
    const bool started = c.counterSet ? FP().CmdStartDetailZAcntAudit(true, 1, 8)
                                      : FP().CmdStartDetailZAudit(true, 1, 8);
    ASSERT_TRUE(started) << FP().LastErrorMsg();
    ASSERT_EQ(FP().ReturnCode(), 0);
    ASSERT_TRUE(AuditOpen());
    // Forgetting here and keeping the paper so far limits the checks to what the next procedure
    // sends and prints.
    Forget();
    const std::string paperBefore = Paper();

    ASSERT_NO_THROW(c.next(Steps()));
    const auto codes = ReceivedCodes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], 0x0001);
    EXPECT_EQ(codes[1], c.cancelCode);
    EXPECT_FALSE(AuditOpen());
    const std::string printed = Paper().substr(paperBefore.size());
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
}

// Plain functions for the next procedure, each turned into the case's std::function. All use Z 2
// to 3, inside the fixture's closings.
void DetailOfTheFiscalSet(TPrinterSteps& steps) { PrintAuditDetail(steps, AuditRangeByZ("2", "3"), false); }
void DetailOfTheCounterSet(TPrinterSteps& steps) { PrintAuditDetail(steps, AuditRangeByZ("2", "3"), true); }
void Summary(TPrinterSteps& steps) { PrintAuditSummary(steps, AuditRangeByZ("2", "3"), false); }
void Ticket(TPrinterSteps& steps) { PrintSampleTicket(steps, false); }

// The cancel code depends only on the left-open set: 0x0816 after a fiscal-set detail, 0x0826
// after a counter-set one, whatever runs next.
INSTANTIATE_TEST_SUITE_P(
    Sets, AuditLeftOpen,
    ::testing::Values(
        LeftOpenCase{"FiscalSetThenTheSameDetail", false, 0x0816, DetailOfTheFiscalSet, "AUDITORIA DETALLADA\n"},
        LeftOpenCase{"FiscalSetThenTheCounterDetail", false, 0x0816, DetailOfTheCounterSet,
                     "AUDITORIA DETALLADA (CONTADOR)\n"},
        LeftOpenCase{"FiscalSetThenASummary", false, 0x0816, Summary, "AUDITORIA RESUMIDA\n"},
        LeftOpenCase{"FiscalSetThenATicket", false, 0x0816, Ticket, "descripcion"},
        LeftOpenCase{"CounterSetThenTheSameDetail", true, 0x0826, DetailOfTheCounterSet,
                     "AUDITORIA DETALLADA (CONTADOR)\n"},
        LeftOpenCase{"CounterSetThenTheFiscalDetail", true, 0x0826, DetailOfTheFiscalSet, "AUDITORIA DETALLADA\n"},
        LeftOpenCase{"CounterSetThenATicket", true, 0x0826, Ticket, "descripcion"}),
    [](const auto& info) { return std::string(info.param.name); });

// Z 40 to 50 lies past the eight closings, so the printer refuses the start. The procedure throws,
// and no continue, end or cancel follows 0x0813.
TEST_F(Audit, ARefusedStartSendsNothingMore)
{
    EXPECT_THROW(PrintAuditDetail(Steps(), AuditRangeByZ("40", "50"), false), EProcedureError);
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0813}));
}

} // namespace
} // namespace kelt
