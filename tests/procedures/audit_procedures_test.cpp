// The printed audits against the printer emulator's journal of closings.

#include "procedure_fixture.h"
#include "procedures/audit_procedures.h"
#include "procedures/procedure_cancel.h"
#include "procedures/procedure_error.h"

namespace kelt {
namespace {

using testing::ProcedureTest;

class Audit : public ProcedureTest {
protected:
    void SetUp() override
    {
        ProcedureTest::SetUp();
        // Closings 1 to 8 on the 1st to the 8th of March 2024.
        Sim().Printer().With([](TPrinterData& d) {
            d.zClosings.clear();
            for (uint16_t n = 1; n <= 8; ++n) {
                TSimZClosing z;
                z.number = n;
                z.date = "0" + std::to_string(n) + "0324";
                d.zClosings.push_back(z);
            }
        });
    }
    bool AuditOpen()
    {
        return Sim().Printer().With([](const TPrinterData& d) { return d.subState == TSimSubState::AuditInProg; });
    }
};

struct SummaryCase {
    const char* name;
    bool byDate;
    bool counterSet;
    uint16_t code;
    std::vector<std::string> fields;
    friend void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }
};

class AuditSummary : public Audit, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(AuditSummary, SendsTheCommandOfItsSetAndRange)
{
    const SummaryCase& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(
    Sets, AuditSummary,
    ::testing::Values(SummaryCase{"ByDate", true, false, 0x0810, {"020324", "050324"}},
                      SummaryCase{"ByZ", false, false, 0x0811, {"2", "5"}},
                      SummaryCase{"ByDateOnTheCounterSet", true, true, 0x0820, {"020324", "050324"}},
                      SummaryCase{"ByZOnTheCounterSet", false, true, 0x0821, {"2", "5"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Audit, TheDefaultZRangeTravelsAsTyped)
{
    const TAuditRange range = AuditRangeByZ("1", "9999");
    EXPECT_EQ(range.fromZ, 1);
    EXPECT_EQ(range.toZ, 9999);
    PrintAuditSummary(Steps(), range, false);
    EXPECT_EQ(Received().back().data, (std::vector<std::string>{"1", "9999"}));
}

TEST_F(Audit, AZTextThatIsNotANumberEndsBeforeAnyCommand)
{
    for (auto [from, to] : {std::pair{"", "5"}, std::pair{"1", ""}, std::pair{"1", "40000"}, std::pair{"-1", "5"}})
        EXPECT_THROW(AuditRangeByZ(from, to), EProcedureError) << from << " " << to;
}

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

TEST_F(Audit, ACancelledDetailEndsAfterThePageAskedForAndLeavesNoAuditOpen)
{
    for (bool counterSet : {false, true}) {
        Forget();
        TProcedureCancel cancel;
        const auto outcome = PrintAuditDetail(Steps(), AuditRangeByZ("1", "8"), counterSet, &cancel, [&](int asked) {
            if (asked == 2)
                cancel.Request();
        });
        EXPECT_EQ(outcome, TAuditOutcome::Cancelled);
        const uint16_t set = counterSet ? 0x0010 : 0;
        EXPECT_EQ(ReceivedCodes(),
                  (std::vector<uint16_t>{0x0001, uint16_t(0x0813 + set), uint16_t(0x0814 + set),
                                         uint16_t(0x0814 + set), uint16_t(0x0816 + set)}));
        EXPECT_FALSE(AuditOpen());
    }
}

TEST_F(Audit, ARefusedStartSendsNothingMore)
{
    EXPECT_THROW(PrintAuditDetail(Steps(), AuditRangeByZ("40", "50"), false), EProcedureError);
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0813}));
}

} // namespace
} // namespace kelt
