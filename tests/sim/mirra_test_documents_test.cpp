// What the printer prints for the technician's tests: the mechanism's
// diagnostic document, the ripple test and the fiscal characteristics when
// asked to print them; and what stops it printing.

#include <gtest/gtest.h>

#include "mirra_sim.h"
#include "paper_lines.h"

namespace kelt {
namespace {

// Each entry must appear as a whole line on the paper.
struct TestDocumentCase {
    const char* name;
    TStep step;
    std::vector<std::string> lines;   // each on the paper
};

// Lets gtest show a failing case by its name instead of its bytes.
void PrintTo(const TestDocumentCase& c, std::ostream* os) { *os << c.name; }

class MirraTestDocument : public ::testing::TestWithParam<TestDocumentCase> {};

TEST_P(MirraTestDocument, LeavesItsDocumentOnThePaperAndAnswersAsBefore)
{
    MirraSim printer;
    const TSimAnswer answer = printer.Run(GetParam().step);
    ASSERT_EQ(answer.returnCode, 0);
    // Only 0x020A has to answer with data, and it must equal the diagnostics query.
    if (GetParam().step.code == 0x020A) {
        EXPECT_EQ(answer.data, printer.Sim().Diagnostics().FiscalChars()) << "the answer is the query's";
    }
    ASSERT_EQ(printer.Printer().Printed().size(), 1u);
    const std::string paper = printer.PaperFile();
    for (const std::string& line : GetParam().lines)
        EXPECT_TRUE(HasLine(paper, line)) << "no line \"" << line << "\" in\n" << paper;
    // The date and time line comes from the clock's starting value, and every document must fit 42
    // columns.
    EXPECT_TRUE(HasLine(paper, LR("Fecha 15/05/24", "Hora 10:30:00"))) << paper;
    EXPECT_TRUE(Fits42Columns(paper));
}

INSTANTIATE_TEST_SUITE_P(Documents, MirraTestDocument, ::testing::Values(
    TestDocumentCase{"MechanismOnTheRoll", {0x0201, 0},
                     {Center("DIAGNOSTICO DEL MECANISMO"), "MIRRA FP-2100", LR("Mecanismo", "3 - MK-80T"),
                      LR("Estacion", "rollo"), LR("Papel rollo recibo", "normal"),
                      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHI", "áéíóúñÑüÜ¿¡ªº°£",
                      Center("FIN DEL DIAGNOSTICO")}},
    TestDocumentCase{"MechanismOnTheSlip", {0x0201, 1}, {LR("Estacion", "slip")}},
    TestDocumentCase{"RippleOfThreeLines", {0x0204, 0, {"3"}},
                     {Center("RIPPLE TEST"), LR("Estacion rollo", "Lineas 3"),
                      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHI",
                      "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJ",
                      "\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJK"}},
    TestDocumentCase{"FiscalCharacteristicsPrinted", {0x020A, 1},
                     {Center("CARACTERISTICAS FISCALES"), LR("Pais", "54"), LR("Firmware", "2.1.37"),
                      LR("Memoria fiscal", "1024"), LR("Jumper de servicio", "desconectado"),
                      LR("Dip-switches", "0005")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each ripple line holds 42 characters, taken in order from the printable range and starting one
// character later than the line before.
TEST(MirraTestDocuments, TheRippleShiftsOneCharacterALineAndWrapsAtTheTilde)
{
    MirraSim printer;
    ASSERT_EQ(printer.Code({0x0204, 0, {"96"}}), 0);
    const std::string paper = printer.PaperFile();
    // Line 95 starts over where line 1 did.
    const std::string first = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHI";
    const size_t at = paper.find(first);
    ASSERT_NE(at, std::string::npos);
    // The search from one past the first match finds a second copy of the first line.
    EXPECT_NE(paper.find(first, at + 1), std::string::npos) << paper;
    // The line that starts at the tilde carries on from the space.
    EXPECT_TRUE(HasLine(paper, "~ !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGH")) << paper;
}

TEST(MirraTestDocuments, TheFiscalCharacteristicsPrintOnlyWhenAskedTo)
{
    MirraSim printer;
    // Extension 0 answers the query without printing anything.
    ASSERT_EQ(printer.Code({0x020A, 0}), 0);
    EXPECT_TRUE(printer.Printer().Printed().empty());
}

struct NoPrintCase {
    const char* name;
    uint16_t printerStatus;
    TStep step;
    uint16_t refusal;
};

void PrintTo(const NoPrintCase& c, std::ostream* os) { *os << c.name; }

class MirraTestDocumentRefused : public ::testing::TestWithParam<NoPrintCase> {};

// A refusal must give no data, add nothing to Printed() and leave the paper file empty.
TEST_P(MirraTestDocumentRefused, PrintsNothing)
{
    MirraSim printer;
    printer.Sim().SetPrinterStatus(GetParam().printerStatus);
    const TSimAnswer answer = printer.Run(GetParam().step);
    EXPECT_EQ(answer.returnCode, GetParam().refusal);
    EXPECT_TRUE(answer.data.empty());
    EXPECT_TRUE(printer.Printer().Printed().empty());
    EXPECT_EQ(printer.PaperFile(), "");
}

// Mechanism faults give the same codes as for documents; a station with no test is refused with
// 0x0211 and the line count 40000 with 0x0208.
INSTANTIATE_TEST_SUITE_P(Mechanism, MirraTestDocumentRefused, ::testing::Values(
    NoPrintCase{"NoReceiptPaper", 0x0002, {0x0201, 0}, 0x0304},
    NoPrintCase{"CoverOpen", 0x2000, {0x0204, 0, {"20"}}, 0x0303},
    NoPrintCase{"Offline", 0x8000, {0x020A, 1}, 0x0302},
    NoPrintCase{"AStationOfNoTest", 0x0000, {0x0204, 2, {"20"}}, 0x0211},
    NoPrintCase{"ALineCountBeyondSixteenBits", 0x0000, {0x0204, 0, {"40000"}}, 0x0208}),
    [](const auto& info) { return std::string(info.param.name); });

// A TSimulator built directly, with no MirraSim, so the start option is the only thing that
// changes.
TEST(MirraDipSwitches, TheStartOptionIsWhatTheFiscalCharacteristicsAnswer)
{
    TSimOptions options;
    options.pace = false;
    options.dipSwitches = 0x0004;
    TSimulator sim(options);
    TSimCommand query;
    query.code = 0x020A;
    query.codeValid = true;
    const TSimAnswer answer = sim.Commands().Dispatch(query);
    ASSERT_EQ(answer.data.size(), 12u);
    // The dip-switch word comes back as two raw bytes, high first: 0x0004 gives \x00\x04. It needs
    // an explicit length because of the NUL.
    EXPECT_EQ(answer.data[11], std::string("\x00\x04", 2));
    EXPECT_EQ(answer.data[0], "MIRRA FP-2100") << "the other characteristics stay";
}

} // namespace
} // namespace kelt
