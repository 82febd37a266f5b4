// The summary audits (by dates and by Z numbers, in both command sets) printed
// from the journal of daily closings, their refusals, and the counter
// information.

#include <gtest/gtest.h>

#include "mirra_samples.h"
#include "sim/mirra_printing.h"
#include "paper_lines.h"

namespace kelt {
namespace {

// One day of clock time, passed to Advance so each Z lands on the next date.
constexpr auto kDay = std::chrono::hours(24);

// Three fiscal days closed on 15, 16 and 17 May 2024: a ticket, then a ticket
// and a tique-factura, then nothing.
class AuditSummary : public ::testing::Test {
protected:
    // The Z closings sent with 0x0801 after each day give journal entries 0001, 0002 and 0003; day
    // one holds 1,00 of sales, day two 2,00 and day three none, which is why the cases expect 3,00
    // for all days and 2,00 from the second Z on.
    void SetUp() override
    {
        ASSERT_TRUE(printer.RunAll(TicketSample(false)));
        ASSERT_EQ(printer.Code({0x0801}), 0);
        printer.Advance(kDay);
        ASSERT_TRUE(printer.RunAll(TicketSample(false)));
        ASSERT_TRUE(printer.RunAll(InvoiceSample(false, false)));
        ASSERT_EQ(printer.Code({0x0801}), 0);
        printer.Advance(kDay);
        ASSERT_EQ(printer.Code({0x0801}), 0);
        ASSERT_EQ(printer.Printer().ZClosings().size(), 3u);
    }

    MirraSim printer;
};

// One summary request: the step sent, the return code expected, and for code 0 the lines the
// printed summary must contain.
struct TSummaryCase {
    const char* name;
    TStep step;
    uint16_t returnCode;
    std::vector<std::string> lines;   // on the printed summary when accepted
};

// Lets gtest show a case by its name in failure messages instead of dumping the struct.
void PrintTo(const TSummaryCase& c, std::ostream* os)
{
    *os << c.name;
}

// Summaries asked with 0x0810 and 0x0811 carry this title; the 0x0820 and 0x0821 forms carry
// kCounterTitle.
const std::string kTitle = Center("AUDITORIA RESUMIDA");
const std::string kCounterTitle = Center("AUDITORIA RESUMIDA (CONTADOR)");

class AuditSummaryCase : public AuditSummary, public ::testing::WithParamInterface<TSummaryCase> {};

TEST_P(AuditSummaryCase, PrintsTheRangeOrRefusesIt)
{
    const TSummaryCase& c = GetParam();
    // Taken before the request so a refusal can be shown to print nothing and leave the paper file
    // untouched.
    const size_t printedBefore = printer.Printer().Printed().size();
    const std::string paperBefore = printer.PaperFile();
    const uint16_t fiscalBefore = printer.Fiscal();

    const TSimAnswer answer = printer.Run(c.step);
    ASSERT_EQ(answer.returnCode, c.returnCode);
    // A summary answers no data fields, whether accepted or refused.
    EXPECT_TRUE(answer.data.empty());
    EXPECT_EQ(printer.Fiscal(), fiscalBefore);   // nothing stays open

    if (c.returnCode != 0) {
        EXPECT_EQ(printer.Printer().Printed().size(), printedBefore);
        EXPECT_EQ(printer.PaperFile(), paperBefore);
        return;
    }
    ASSERT_EQ(printer.Printer().Printed().size(), printedBefore + 1);
    const std::string paper = printer.Printer().LastPrinted();
    // find starting at the old size and returning that same size means the new rendering begins
    // exactly where the old paper ended, so it was appended.
    EXPECT_EQ(printer.PaperFile().find(paper, paperBefore.size()), paperBefore.size());
    EXPECT_TRUE(Fits42Columns(paper));
    for (const std::string& line : c.lines)
        EXPECT_TRUE(HasLine(paper, line)) << "missing \"" << line << "\" in\n" << paper;
    EXPECT_TRUE(HasLine(paper, "EMULADOR KELT S.A."));
    // Advance moves whole days, so the clock still reads 10:30:00 on the third day, 17/05/24.
    EXPECT_TRUE(HasLine(paper, LR("Fecha 17/05/24", "Hora 10:30:00")));
}

// Dates are DDMMYY. DatesBackwardsAcrossYears needs a year-first comparison: as strings 010125
// sorts before 311224, yet 01/01/25 follows 31/12/24, so 0x0808 is expected. ByZFromTheSecond
// shows an upper Z bound past the last closing is accepted, while ZRangeAfterTheLast, holding no
// closing at all, gets 0x0807.
INSTANTIATE_TEST_SUITE_P(
    Ranges, AuditSummaryCase,
    ::testing::Values(
        TSummaryCase{"ByDateEveryDay", {0x0810, 0x0001, {"150524", "170524"}}, 0,
                     {kTitle, LR("Desde fecha:", "15/05/24"), LR("Hasta fecha:", "17/05/24"), LR("Cierres Z:", "3"),
                      LR("Primer Z:", "0001 15/05/24"), LR("Ultimo Z:", "0003 17/05/24"),
                      LR("Total ventas", "3,00"), LR("Documentos fiscales", "3")}},
        TSummaryCase{"ByDateOneDay", {0x0810, 0x0000, {"160524", "160524"}}, 0,
                     {kTitle, LR("Cierres Z:", "1"), LR("Primer Z:", "0002 16/05/24"),
                      LR("Ultimo Z:", "0002 16/05/24"), LR("Total ventas", "2,00"),
                      LR("Documentos fiscales", "2")}},
        TSummaryCase{"ByDateAcrossYears", {0x0810, 0x0001, {"010123", "311224"}}, 0,
                     {LR("Cierres Z:", "3")}},
        TSummaryCase{"ByZFromTheSecond", {0x0811, 0x0001, {"2", "9999"}}, 0,
                     {kTitle, LR("Desde Z:", "0002"), LR("Hasta Z:", "9999"), LR("Cierres Z:", "2"),
                      LR("Primer Z:", "0002 16/05/24"), LR("Ultimo Z:", "0003 17/05/24"),
                      LR("Total ventas", "2,00")}},
        TSummaryCase{"CounterByDate", {0x0820, 0x0001, {"150524", "150524"}}, 0,
                     {kCounterTitle, LR("Cierres Z:", "1"), LR("Total ventas", "1,00")}},
        TSummaryCase{"CounterByZ", {0x0821, 0x0001, {"1", "3"}}, 0,
                     {kCounterTitle, LR("Desde Z:", "0001"), LR("Hasta Z:", "0003"), LR("Cierres Z:", "3")}},
        TSummaryCase{"DateRangeWithoutClosings", {0x0810, 0x0001, {"010124", "310124"}}, 0x0807, {}},
        TSummaryCase{"ZRangeAfterTheLast", {0x0821, 0x0001, {"4", "9999"}}, 0x0807, {}},
        TSummaryCase{"DatesBackwards", {0x0820, 0x0001, {"170524", "150524"}}, 0x0808, {}},
        TSummaryCase{"DatesBackwardsAcrossYears", {0x0810, 0x0001, {"010125", "311224"}}, 0x0808, {}},
        TSummaryCase{"ZBackwards", {0x0811, 0x0001, {"3", "1"}}, 0x0808, {}},
        TSummaryCase{"ZFromZero", {0x0821, 0x0001, {"0", "3"}}, 0x0808, {}},
        TSummaryCase{"DateNotADate", {0x0810, 0x0001, {"150524", "151324"}}, 0x020C, {}},
        TSummaryCase{"ZNotANumber", {0x0811, 0x0001, {"-1", "3"}}, 0x0208, {}},
        TSummaryCase{"OneFieldOnly", {0x0820, 0x0001, {"150524"}}, 0x0204, {}},
        TSummaryCase{"ThreeFields", {0x0811, 0x0001, {"1", "2", "3"}}, 0x0203, {}},
        TSummaryCase{"UnknownExtensionBit", {0x0821, 0x0002, {"1", "3"}}, 0x0211, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuditSummary, FiguresAgreeWithTheDetailedAuditsSummaryRecord)
{
    // 0x0813 starts a detailed audit of Z 2 to 3, the same range the summary below prints.
    ASSERT_EQ(printer.Code({0x0813, 0x0001, {"2", "3"}}), 0);
    std::string records;
    // Each 0x0814 answer carries a chunk of records in field 0 and "S" in field 1 while more
    // remain; the chunks are joined in order.
    for (bool more = true; more;) {
        const TSimAnswer next = printer.Run(0x0814);
        ASSERT_EQ(next.returnCode, 0);
        records += next.data.at(0);
        more = next.data.at(1) == "S";
    }
    ASSERT_EQ(printer.Code({0x0815}), 0);
    ASSERT_GE(records.size(), 161u);
    // The summary record is taken as the last 161 characters and must start with '7'.
    const std::string summary = records.substr(records.size() - 161);
    ASSERT_EQ(summary[0], '7');
    // Positions are 1-based: number(2, 18) reads characters 2 to 19, that is substr(1, 18), and
    // stoll drops the leading zeros.
    auto number = [&](size_t position, size_t width) { return std::stoll(summary.substr(position - 1, width)); };

    // The summary for the same Z range must print the figures the detailed audit's record carries.
    ASSERT_EQ(printer.Code({0x0811, 0x0001, {"2", "3"}}), 0);
    const std::string paper = printer.Printer().LastPrinted();
    EXPECT_TRUE(HasLine(paper, LR("Total ventas", Money(number(2, 18)))));
    EXPECT_TRUE(HasLine(paper, LR("Total IVA", Money(number(20, 18)))));
    EXPECT_TRUE(HasLine(paper, LR("Ultimo tique-factura B/C", Padded(number(38, 8), 8))));
    EXPECT_TRUE(HasLine(paper, LR("Ultimo tique-factura A", Padded(number(46, 8), 8))));
    EXPECT_TRUE(HasLine(paper, LR("Documentos fiscales", std::to_string(number(114, 8)))));
    EXPECT_TRUE(HasLine(paper, LR("Documentos no fiscales", std::to_string(number(130, 8)))));
    // The second day's tique-factura is in both.
    EXPECT_EQ(number(38, 8) + number(46, 8), 1);
}

TEST_F(AuditSummary, RefusedWhileADocumentOrADetailedAuditIsOpen)
{
    // 0x0A01 with 0x0180 opens a ticket, as TicketSample's first step does, so a summary sent
    // during it gets 0x0101.
    ASSERT_EQ(printer.Code({0x0A01, 0x0180}), 0);
    EXPECT_EQ(printer.Code({0x0810, 0x0001, {"150524", "170524"}}), 0x0101);
    ASSERT_EQ(printer.Code({0x0A07}), 0);

    // A detailed audit in progress blocks the summary the same way until 0x0816 has been sent.
    ASSERT_EQ(printer.Code({0x0813, 0x0001, {"1", "3"}}), 0);
    EXPECT_EQ(printer.Code({0x0821, 0x0001, {"1", "3"}}), 0x0101);
    ASSERT_EQ(printer.Code({0x0816}), 0);
    EXPECT_EQ(printer.Code({0x0821, 0x0001, {"1", "3"}}), 0);
}

TEST_F(AuditSummary, NeedsTheMechanismAndRefusesInBlockade)
{
    const size_t printed = printer.Printer().Printed().size();
    printer.Sim().SetPrinterStatus(0x0002);   // receipt roll out of paper
    EXPECT_EQ(printer.Code({0x0810, 0x0001, {"150524", "170524"}}), 0x0304);
    // Mechanism status 0x2000 yields 0x0303, distinct from the paper-out 0x0304.
    printer.Sim().SetPrinterStatus(0x2000);
    EXPECT_EQ(printer.Code({0x0811, 0x0001, {"1", "3"}}), 0x0303);
    printer.Sim().SetPrinterStatus(0);
    printer.Sim().SetFiscalStatus(0x0000);   // blockade
    EXPECT_EQ(printer.Code({0x0820, 0x0001, {"150524", "170524"}}), 0x0101);
    // None of the three refusals printed anything.
    EXPECT_EQ(printer.Printer().Printed().size(), printed);
}

TEST(MirraAuditSummary, AnEmptyJournalHasNothingToAudit)
{
    MirraSim printer;
    // With no closing journalled, even ranges spanning every date or Z number get 0x0807.
    EXPECT_EQ(printer.Code({0x0810, 0x0001, {"010100", "311299"}}), 0x0807);
    EXPECT_EQ(printer.Code({0x0821, 0x0001, {"1", "9999"}}), 0x0807);
    EXPECT_TRUE(printer.Printer().Printed().empty());
}

TEST(MirraCounterInfo, AnswersTheDocumentCounters)
{
    MirraSim printer;
    // The counters of a new printer are kept as a baseline, so the checks below test differences,
    // not starting values.
    const TFieldList fresh = printer.Run(0x0830).data;
    ASSERT_EQ(fresh.size(), 14u);

    ASSERT_TRUE(printer.RunAll(TicketSample(false)));
    ASSERT_TRUE(printer.RunAll(TicketSample(false)));
    ASSERT_TRUE(printer.RunAll(NonFiscalSample()));
    // 0x0802 prints an X report and 0x0801 closes the day, which makes the last Z 1.
    ASSERT_EQ(printer.Code({0x0802}), 0);
    ASSERT_EQ(printer.Code({0x0801}), 0);

    const TSimAnswer answer = printer.Run(0x0830);
    ASSERT_EQ(answer.returnCode, 0);
    ASSERT_EQ(answer.data.size(), 14u);
    // The lambda returns d.counters by value, so c is a copy read through With.
    const TSimCounters c = printer.Printer().With([](TPrinterData& d) { return d.counters; });
    EXPECT_EQ(answer.data[0], "1");    // last Z
    EXPECT_EQ(answer.data[1], std::to_string(c.ticket));
    // The two TicketSample runs must add 2 to field 1.
    EXPECT_EQ(std::stoul(answer.data[1]), std::stoul(fresh[1]) + 2);
    EXPECT_EQ(std::stoul(answer.data[8]), std::stoul(fresh[8]) + 1);   // non-fiscal
    EXPECT_EQ(std::stoul(answer.data[10]), std::stoul(fresh[10]) + 1); // X reports
    EXPECT_EQ(answer.data[2], fresh[2]);                                // no tique-factura A
}

TEST(MirraCounterInfo, TakesNoFieldsNorExtension)
{
    MirraSim printer;
    // One field is too many for 0x0830, giving the same 0x0203 as the ThreeFields case; an
    // extension bit gives 0x0211.
    EXPECT_EQ(printer.Code({0x0830, 0, {"1"}}), 0x0203);
    EXPECT_EQ(printer.Code({0x0830, 0x0001}), 0x0211);
}

} // namespace
} // namespace kelt
