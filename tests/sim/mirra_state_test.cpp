// The emulated printer's state machine: commands out of order, the fiscal
// status word per document, the fiscal day and its 48 hours, modes, stored
// settings and devices.

#include <gtest/gtest.h>

#include "mirra_samples.h"
#include "sim_line.h"

namespace kelt {
namespace {

using namespace std::chrono_literals;

// Steps shared by the tables below; kPayment's 100 settles one SampleItem, which PaymentWhenPaid
// relies on.
const TStep kTicketOpen{0x0A01, 0x0180};
const TStep kTicketItem{0x0A02, 0, SampleItem(false)};
const TStep kTicketClose{0x0A06, 1, NoReplaceLines()};
const TStep kInvoiceOpen{0x0B01, 0x0180, BuyerFields(false, "", false)};
const TStep kInvoiceItem{0x0B02, 0x0008, SampleItem(false)};
const TStep kInvoicePerception{0x0B20, 0, {"Percepcion IIBB", "", "30"}};
const TStep kDiscount{0x0A04, 0, {"descuento", "10"}};
const TStep kPayment{0x0A05, 0, {"", "pago", "100"}};
const TStep kNonFiscalOpen{0x0E01};
const TStep kNonFiscalText{0x0E02, 0, {"texto"}};

// The before steps must all succeed; only refused is expected to fail, with returnCode.
struct OrderCase {
    const char* name;
    std::vector<TStep> before;
    TStep refused;
    uint16_t returnCode;
};

class MirraOutOfOrder : public ::testing::TestWithParam<OrderCase> {};

// The fiscal word and the printed count are taken just before the refused command, so a refusal
// that changed either of them, or that answered with data, fails here.
TEST_P(MirraOutOfOrder, IsRefusedWithTheFamilysCodeAndChangesNothing)
{
    MirraSim printer;
    ASSERT_TRUE(printer.RunAll(GetParam().before));
    const uint16_t fiscal = printer.Fiscal();
    const size_t printed = printer.Printer().Printed().size();
    const TSimAnswer answer = printer.Run(GetParam().refused);
    EXPECT_EQ(answer.returnCode, GetParam().returnCode);
    EXPECT_TRUE(answer.data.empty());
    EXPECT_EQ(printer.Fiscal(), fiscal);
    EXPECT_EQ(printer.Printer().Printed().size(), printed);
}

// The codes group by family: 0x0101 when the state allows no such command (nothing open, already
// open, blockade), 0x0102 when a document of another kind is open, 0x0A.. and 0x0B.. for ticket
// and invoice rules, 0x0802 for settings fixed once the fiscal day has begun, 0x0203 and 0x0204
// for too many or too few fields. Each name must be a valid and unique gtest name.
INSTANTIATE_TEST_SUITE_P(
    Table, MirraOutOfOrder,
    ::testing::Values(
        OrderCase{"ItemWithoutTicket", {}, kTicketItem, 0x0101},
        OrderCase{"TicketItemInInvoice", {kInvoiceOpen}, kTicketItem, 0x0102},
        OrderCase{"InvoiceItemInTicket", {kTicketOpen}, kInvoiceItem, 0x0102},
        OrderCase{"SecondOpen", {kTicketOpen}, kTicketOpen, 0x0101},
        OrderCase{"InvoiceWhileTicket", {kTicketOpen}, kInvoiceOpen, 0x0101},
        OrderCase{"ItemAfterDiscount", {kTicketOpen, kTicketItem, kDiscount}, kTicketItem, 0x0A01},
        OrderCase{"ItemAfterPayment", {kTicketOpen, kTicketItem, {0x0A05, 0, {"", "pago", "50"}}}, kTicketItem,
                  0x0A02},
        OrderCase{"DiscountAfterPayment", {kTicketOpen, kTicketItem, {0x0A05, 0, {"", "pago", "50"}}}, kDiscount,
                  0x0A02},
        OrderCase{"PaymentWhenPaid", {kTicketOpen, kTicketItem, kPayment}, kPayment, 0x0A0A},
        OrderCase{"CloseBeforeItem", {kTicketOpen}, kTicketClose, 0x0A0F},
        OrderCase{"SubtotalBeforeItem", {kTicketOpen}, {0x0A03}, 0x0A0F},
        OrderCase{"DiscountAboveTotal", {kTicketOpen, kTicketItem}, {0x0A04, 0, {"d", "101"}}, 0x0A0C},
        OrderCase{"ItemAfterPerception", {kInvoiceOpen, kInvoiceItem, kInvoicePerception}, kInvoiceItem, 0x0B09},
        OrderCase{"ReturnBelowZero", {kTicketOpen}, {0x0A02, 0x0001, SampleItem(false)}, 0x0A05},
        OrderCase{"BlankDescription", {kTicketOpen}, {0x0A02, 0, Concat(TFieldList(5), {"1", "1", "", "", ""})},
                  0x0A04},
        OrderCase{"NonFiscalTextWithoutDocument", {}, kNonFiscalText, 0x0101},
        OrderCase{"NonFiscalTextInTicket", {kTicketOpen}, kNonFiscalText, 0x0102},
        OrderCase{"CancelOtherDocument", {kNonFiscalOpen}, {0x0A07}, 0x0102},
        OrderCase{"ZWithDocumentOpen", {kTicketOpen}, {0x0801, 0x0C00}, 0x0101},
        OrderCase{"HomologatedWithDocumentOpen", {kNonFiscalOpen}, HomologatedSamples()[6], 0x0101},
        OrderCase{"DateInsideTheDay", {kTicketOpen, kTicketItem, kTicketClose}, {0x0501, 0, {"160524", "090000"}},
                  0x0802},
        OrderCase{"FiscalDataInsideTheDay", {kTicketOpen, kTicketItem, kTicketClose},
                  {0x0504, 0, {"M"}}, 0x0802},
        OrderCase{"HeaderLineWithDocumentOpen", {kTicketOpen}, {0x0508, 0, {"1", "x"}}, 0x0101},
        OrderCase{"SerializeWhenFiscal", {}, {0x0420, 0, {"EMK9", "x"}}, 0x0101},
        OrderCase{"TooFewFields", {kTicketOpen, kTicketItem}, {0x0A06, 1, TFieldList(5)}, 0x0204},
        OrderCase{"TooManyFields", {kTicketOpen, kTicketItem}, {0x0A06, 1, TFieldList(7)}, 0x0203},
        OrderCase{"ReplaceLineOutOfRange", {kTicketOpen, kTicketItem},
                  {0x0A06, 1, Concat({"21", "x"}, TFieldList(4))}, 0x0508},
        OrderCase{"HeaderLineEleven", {}, {0x0508, 0, {"11", "x"}}, 0x0508},
        OrderCase{"ShopLineTen", {}, {0x050E, 10, {"x"}}, 0x0517},
        OrderCase{"BuyerDocumentLetter", {}, {0x0B01, 0, Concat(TFieldList(5, "x"), {"Z", "1", "F", "", "", ""})},
                  0x0B01},
        OrderCase{"BuyerVatLetter", {}, {0x0B01, 0, Concat(TFieldList(5, "x"), {"D", "1", "Q", "", "", ""})},
                  0x0507},
        OrderCase{"BuyerCuit", {}, {0x0B01, 0, Concat(TFieldList(5, "x"), {"T", "20123456780", "I", "", "", ""})},
                  0x0B03},
        OrderCase{"SignatureLines", {{0x0D01, 0, BuyerFields(false, "", true)}, {0x0D02, 8, SampleItem(false)}},
                  {0x0D06, 3, Concat(NoReplaceLines(), {"11"})}, 0x0B05},
        OrderCase{"DrawerThree", {}, {0x0707, 2}, 0x0307},
        OrderCase{"EjectWithoutSlip", {}, {0x0704, 0}, 0x0306},
        OrderCase{"SlipFeedWithoutSlip", {}, {0x0701, 1, {"3"}}, 0x0306},
        OrderCase{"UnblockWhenNotBlocked", {}, {0x0405}, 0x0101},
        OrderCase{"DocumentInBlockade", {{0x0404}}, kTicketOpen, 0x0101}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected fiscal status word once all the steps have succeeded.
struct StatusCase {
    const char* name;
    std::vector<TStep> steps;
    uint16_t fiscal;
};

class MirraStatusWord : public ::testing::TestWithParam<StatusCase> {};

TEST_P(MirraStatusWord, ShowsTheDocumentInProgress)
{
    MirraSim printer;
    ASSERT_TRUE(printer.RunAll(GetParam().steps));
    EXPECT_EQ(printer.Fiscal(), GetParam().fiscal);
}

// The low byte tells which document is open (0x81 ticket up to 0x89 non-fiscal on the slip);
// 0xC080 stays after a close or a cancel until the Z report brings back 0xC000, and blockade
// clears the whole word.
INSTANTIATE_TEST_SUITE_P(
    Table, MirraStatusWord,
    ::testing::Values(StatusCase{"Nothing", {}, 0xC000},
                      StatusCase{"Ticket", {kTicketOpen}, 0xC081},
                      StatusCase{"TicketInvoice", {kInvoiceOpen}, 0xC082},
                      StatusCase{"CreditNote", {{0x0D01, 0, BuyerFields(false, "", true)}}, 0xC083},
                      StatusCase{"DebitNote", {{0x0B01, 0x2180, BuyerFields(false, "", false)}}, 0xC084},
                      StatusCase{"NonFiscalRoll", {kNonFiscalOpen}, 0xC088},
                      StatusCase{"NonFiscalSlip", {{0x0703, 0}, {0x0E01, 1}}, 0xC089},
                      StatusCase{"AfterClose", {kTicketOpen, kTicketItem, kTicketClose}, 0xC080},
                      StatusCase{"AfterCancel", {kTicketOpen, {0x0A07}}, 0xC080},
                      StatusCase{"AfterZ", {kTicketOpen, {0x0A07}, {0x0801}}, 0xC000},
                      StatusCase{"Blockade", {{0x0404}}, 0x0000},
                      StatusCase{"Unblocked", {{0x0404}, {0x0405}}, 0xC000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MirraStatus, OutsideStatusWordsAreTakenOnBeforeTheNextCommand)
{
    // Training mode with technical mode on and the fiscal memory almost full.
    MirraSim printer(0x9400);
    ASSERT_EQ(printer.Code(kTicketOpen), 0);
    // The document bits are ORed into the word given at start: 0x9400 | 0x0081 = 0x9481.
    EXPECT_EQ(printer.Fiscal(), 0x9481);
    ASSERT_TRUE(printer.RunAll({kTicketItem, kTicketClose}));
    // The training banner appears on the closed ticket's print.
    EXPECT_NE(printer.Printer().LastPrinted().find("*** ENTRENAMIENTO ***"), std::string::npos);

    // A test puts the logo sub-state and a full memory in the word.
    printer.Sim().SetFiscalStatus(0xC830);
    ASSERT_EQ(printer.Code({0x0502}), 0);
    // A query leaves a word set from outside exactly as it was set.
    EXPECT_EQ(printer.Fiscal(), 0xC830);
    // A closed day cannot open with the memory full.
    EXPECT_EQ(printer.Code(kTicketOpen), 0x0803);
}

TEST(MirraStatus, PrintingNeedsPaperAndAClosedCover)
{
    MirraSim printer;
    printer.Sim().SetPrinterStatus(0x0002);   // receipt roll out of paper
    // Each status refuses the opening with its own code, while the query further down still
    // answers with the printer offline.
    EXPECT_EQ(printer.Code(kTicketOpen), 0x0304);
    printer.Sim().SetPrinterStatus(0x2000);
    EXPECT_EQ(printer.Code(kTicketOpen), 0x0303);
    printer.Sim().SetPrinterStatus(0x8000);
    EXPECT_EQ(printer.Code(kTicketOpen), 0x0302);
    // Asking does not need the mechanism.
    EXPECT_EQ(printer.Code({0x0502}), 0);
}

TEST(MirraFiscalDay, OpensWithTheFirstDocumentAndRefusesDocumentsAfter48Hours)
{
    MirraSim printer;
    EXPECT_FALSE(printer.Printer().DayOpen());
    ASSERT_TRUE(printer.RunAll(NonFiscalSample()));
    EXPECT_TRUE(printer.Printer().DayOpen());

    // 47 hours after the first document a ticket is still accepted.
    printer.Advance(47h);
    ASSERT_TRUE(printer.RunAll(TicketSample(false)));
    // 47h + 1h + 1s puts the clock one second past the 48 hours, so every kind of document opening
    // is now refused with 0x0804.
    printer.Advance(1h + 1s);
    EXPECT_EQ(printer.Code(kTicketOpen), 0x0804);
    EXPECT_EQ(printer.Code(kInvoiceOpen), 0x0804);
    EXPECT_EQ(printer.Code(kNonFiscalOpen), 0x0804);
    EXPECT_EQ(printer.Code(HomologatedSamples()[2]), 0x0804);
    // The refusals leave the day open, so the word keeps 0x0080.
    EXPECT_EQ(printer.Fiscal(), 0xC080);

    // The Z report closes the day; the next document opens a new one.
    ASSERT_EQ(printer.Code({0x0801, 0x0C00}), 0);
    EXPECT_EQ(printer.Fiscal(), 0xC000);
    ASSERT_TRUE(printer.RunAll(TicketSample(false)));
    EXPECT_EQ(printer.Fiscal(), 0xC080);
}

// The 48-hour limit applies to opening documents, not to the items and close of one already open.
TEST(MirraFiscalDay, ADocumentOpenAtTheLimitCanStillBeFinished)
{
    MirraSim printer;
    ASSERT_EQ(printer.Code(kTicketOpen), 0);
    printer.Advance(49h);
    EXPECT_TRUE(printer.RunAll({kTicketItem, kTicketClose}));
}

TEST(MirraModes, ManufacturedPrinterIsFiscalizedOnceItsDataAreComplete)
{
    MirraSim printer(0x4000);
    // Each 0x0403 names the first piece of data still missing: serial, then tax data, then 0x0520,
    // 0x0521, 0x0522, 0x0519 and the address, until it succeeds.
    EXPECT_EQ(printer.Code({0x0403}), 0x0401);
    ASSERT_EQ(printer.Code({0x0420, 0, {"EMK0000042", "A1"}}), 0);
    EXPECT_EQ(printer.Code({0x0403}), 0x0402);
    // The first tax number is refused with 0x0506; the next one differs only in its last digit and
    // is accepted.
    EXPECT_EQ(printer.Code({0x0503, 0, {"COMERCIO", "30712345672", "0007"}}), 0x0506);
    ASSERT_EQ(printer.Code({0x0503, 0, {"COMERCIO", "30712345671", "0007"}}), 0);
    EXPECT_EQ(printer.Code({0x0403}), 0x0520);
    ASSERT_EQ(printer.Code({0x0504, 0, {"M"}}), 0);
    EXPECT_EQ(printer.Code({0x0403}), 0x0521);
    ASSERT_EQ(printer.Code({0x0505, 0, {"2100"}}), 0);
    EXPECT_EQ(printer.Code({0x0403}), 0x0522);
    ASSERT_EQ(printer.Code({0x0540, 0, {"500000"}}), 0);
    EXPECT_EQ(printer.Code({0x0403}), 0x0519);
    EXPECT_EQ(printer.Code({0x0541, 0, {"Calle", "12", "", "", "Rosario", "S2000ABC", "15"}}), 0x0528);
    ASSERT_EQ(printer.Code({0x0541, 0, {"Calle", "12", "3", "B", "Rosario", "S2000ABC", "20"}}), 0);
    // Fiscalizing turns the word from 0x4000 into 0xC000, and a second attempt is refused with
    // 0x0509.
    ASSERT_EQ(printer.Code({0x0403}), 0);
    EXPECT_EQ(printer.Fiscal(), 0xC000);
    EXPECT_EQ(printer.Code({0x0403}), 0x0509);

    const TSimAnswer data = printer.Run(0x0507);
    ASSERT_EQ(data.returnCode, 0);
    // The answer gives the stored data in one list; "0007" comes back as "7", and the last field
    // is the clock's date in the form that 0x0502 answers.
    EXPECT_EQ(data.data, (TFieldList{"COMERCIO", "30712345671", "7", "M", "Calle", "12", "3", "B", "Rosario",
                                     "S2000ABC", "20", "2100", "500000", "150524"}));
    EXPECT_EQ(printer.Run(0x0402).data[0], "EMK0000042");
    // Documents from a monotributo issuer are of letter C.
    ASSERT_EQ(printer.Code(kInvoiceOpen), 0);
    EXPECT_EQ(printer.Printer().With([](const TPrinterData& d) { return d.document.letter; }), 'C');
}

TEST(MirraModes, BlockadeRefusesDocumentsAndSettingsUntilUnblocked)
{
    MirraSim printer;
    // While blocked, document openings, header settings and 0x0802 are all refused with 0x0101,
    // until 0x0405 lifts the blockade.
    ASSERT_EQ(printer.Code({0x0404}), 0);
    EXPECT_EQ(printer.Code(kNonFiscalOpen), 0x0101);
    EXPECT_EQ(printer.Code({0x0508, 0, {"1", "x"}}), 0x0101);
    EXPECT_EQ(printer.Code({0x0802, 0x0C01}), 0x0101);
    ASSERT_EQ(printer.Code({0x0405}), 0);
    EXPECT_EQ(printer.Code(kNonFiscalOpen), 0);
}

TEST(MirraSettings, LinesAreStoredAndReturnedAsSent)
{
    MirraSim printer;
    // Two bytes, seven characters and one byte make 10. The split literal ends the hex escape
    // before the text.
    const std::string rich("\x1B\x05" "OFERTA \xA4", 10);
    ASSERT_EQ(printer.Code({0x0508, 0, {"10", rich}}), 0);
    ASSERT_EQ(printer.Code({0x050A, 0, {"3", "cola 3"}}), 0);
    ASSERT_EQ(printer.Code({0x050E, 9, {"Inicio 2020"}}), 0);
    // The read-back is byte for byte what was sent, control bytes included.
    EXPECT_EQ(printer.Run(0x0509, 0, {"10"}).data, TFieldList{rich});
    EXPECT_EQ(printer.Run(0x050B, 0, {"3"}).data, TFieldList{"cola 3"});
    EXPECT_EQ(printer.Run(0x050F, 9).data, TFieldList{"Inicio 2020"});
    // A header line never set answers one empty field.
    EXPECT_EQ(printer.Run(0x0509, 0, {"2"}).data, TFieldList{""});
    ASSERT_TRUE(printer.RunAll(TicketSample(false)));
    EXPECT_NE(printer.Printer().LastPrinted().find("OFERTA ñ"), std::string::npos);
    EXPECT_NE(printer.Printer().LastPrinted().find("Inicio 2020"), std::string::npos);
}

TEST(MirraSettings, DateAndTimeFollowTheClockFromWhereTheyWereSet)
{
    MirraSim printer;
    EXPECT_EQ(printer.Run(0x0502).data, (TFieldList{"150524", "103000"}));
    // A day the month lacks is refused with 0x020C and a time field out of range with 0x020D.
    EXPECT_EQ(printer.Code({0x0501, 0, {"310224", "120000"}}), 0x020C);
    EXPECT_EQ(printer.Code({0x0501, 0, {"290224", "126000"}}), 0x020D);
    ASSERT_EQ(printer.Code({0x0501, 0, {"290224", "235959"}}), 0);
    // The set time keeps running with the test clock, so two seconds after the day's last second
    // the answer is the next day's first second.
    printer.Advance(2s);
    EXPECT_EQ(printer.Run(0x0502).data, (TFieldList{"010324", "000001"}));
}

TEST(MirraSettings, PreferencesComeBackInTheirFieldPositions)
{
    MirraSim printer;
    ASSERT_EQ(printer.Code({0x0A08, 0x2805, {"Tarjeta"}}), 0);
    TFieldList ticket = printer.Run(0x0A09).data;
    // 0x2805 has bits 0, 2, 11 and 13 set, and those fields answer S; bit 1 is clear, so field 1
    // answers N; the text comes back in field 16.
    ASSERT_EQ(ticket.size(), 17u);
    EXPECT_EQ(ticket[0], "S");
    EXPECT_EQ(ticket[1], "N");
    EXPECT_EQ(ticket[2], "S");
    EXPECT_EQ(ticket[11], "S");
    EXPECT_EQ(ticket[13], "S");
    EXPECT_EQ(ticket[16], "Tarjeta");

    // The credit note keeps neither the pay-information nor the automatic-payment bit.
    ASSERT_EQ(printer.Code({0x0D08, 0x3FFF}), 0);
    TFieldList credit = printer.Run(0x0D09).data;
    // 0x3FFF sets bits 0 to 13, yet fields 0 and 11 answer N; no text was sent, so field 16 is
    // empty.
    EXPECT_EQ(credit[0], "N");
    EXPECT_EQ(credit[1], "S");
    EXPECT_EQ(credit[11], "N");
    EXPECT_EQ(credit[16], "");

    // Non-fiscal: the establishment-lines bit travels inverted.
    ASSERT_EQ(printer.Code({0x0E08, 0x0C00}), 0);
    TFieldList nonFiscal = printer.Run(0x0E09).data;
    // 0x0C00 sets bits 10 and 11, yet field 11 answers N.
    EXPECT_EQ(nonFiscal[10], "S");
    EXPECT_EQ(nonFiscal[11], "N");

    // Automatic payment and its text reach the ticket.
    ASSERT_TRUE(printer.RunAll(TicketSample(false)));
    // The payment text is followed by padding spaces on the ticket.
    EXPECT_NE(printer.Printer().LastPrinted().find("Tarjeta     "), std::string::npos);
}

TEST(MirraInformation, TicketInformationFollowsTheDocument)
{
    MirraSim printer;
    auto steps = TicketSample(true);
    // The sample's last step is the close; leaving it out keeps the ticket open for the query.
    steps.pop_back();   // not closed
    ASSERT_TRUE(printer.RunAll(steps));
    const TSimAnswer info = printer.Run(0x0A0A);
    ASSERT_EQ(info.returnCode, 0);
    EXPECT_EQ(info.data, (TFieldList{"1", "100", "5", "200", "2", "10", "1", "5", "1", "10", "0", "5", "3", "0",
                                     "100"}));
    ASSERT_EQ(printer.Code({0x0A07}), 0);
    // Cancelling turns field 12 from "3" to "0".
    EXPECT_EQ(printer.Run(0x0A0A).data[12], "0");

    ASSERT_TRUE(printer.RunAll({kNonFiscalOpen, kNonFiscalText, kNonFiscalText}));
    // The second field follows the two text lines sent.
    EXPECT_EQ(printer.Run(0x0E0A).data, (TFieldList{"1", "2"}));
}

TEST(MirraDevices, SlipDrawerAndDisplayChangeWhatThePrinterReports)
{
    MirraSim printer;
    ASSERT_EQ(printer.Code({0x0703, 0}), 0);
    // Inserting a slip sets 0x0200 and 0x0040 within the mask 0x0640; ejecting with extension
    // 0x0100 clears all three.
    EXPECT_EQ(printer.Sim().PrinterStatus() & 0x0640, 0x0240);
    EXPECT_EQ(printer.Code({0x0701, 1, {"3"}}), 0);
    // A second insert while a slip is in is refused with 0x0306.
    EXPECT_EQ(printer.Code({0x0703, 1}), 0x0306);
    ASSERT_EQ(printer.Code({0x0704, 0x0100}), 0);
    EXPECT_EQ(printer.Sim().PrinterStatus() & 0x0640, 0);

    ASSERT_EQ(printer.Code({0x0707, 1}), 0);
    // Opening drawer 1 sets 0x1000 and counts in drawerOpenings[1]; the next command, here the
    // query, clears the bit.
    EXPECT_EQ(printer.Sim().PrinterStatus() & 0x1000, 0x1000);
    EXPECT_EQ(printer.Printer().With([](const TPrinterData& d) { return d.drawerOpenings[1]; }), 1u);
    ASSERT_EQ(printer.Code({0x0502}), 0);
    EXPECT_EQ(printer.Sim().PrinterStatus() & 0x1000, 0);

    ASSERT_EQ(printer.Code({0xDD02, 0, {"Hola"}}), 0);
    ASSERT_EQ(printer.Code({0xDD02, 0, {"Total 1,00"}}), 0);
    // After the model, the two display lines come back in the order they were written; 0xDD03 with
    // extension 1 empties the first one.
    EXPECT_EQ(printer.Run(0xDD40).data, (TFieldList{"S", "VFD 2x20", "Hola", "Total 1,00"}));
    // Extension 11 is refused with 0x0515.
    EXPECT_EQ(printer.Code({0xDD10, 11, {"1", "1"}}), 0x0515);
    ASSERT_EQ(printer.Code({0xDD03, 1}), 0);
    EXPECT_EQ(printer.Run(0xDD40).data[2], "");
}

TEST(MirraDevices, ScanRunsStartDataEnd)
{
    MirraSim printer;
    // Asking before any scan is set up and started is refused with 0x0309.
    EXPECT_EQ(printer.Code({0x0747, 0, {"\x01"}}), 0x0309);
    ASSERT_EQ(printer.Code({0x0721, 0, {"0", "S", "N"}}), 0);
    ASSERT_EQ(printer.Code({0x0746}), 0);
    EXPECT_EQ(printer.Run(0x0747, 0, {"\x01"}).data, TFieldList{"P"});
    size_t bytes = 0;
    // Blocks are read until one is marked "N"; the bound of 10 stops the loop if that mark never
    // comes.
    for (int i = 0; i < 10; ++i) {
        TSimAnswer block = printer.Run(0x0748);
        ASSERT_EQ(block.returnCode, 0);
        bytes += block.data[0].size();
        if (block.data[1] == "N")
            break;
    }
    EXPECT_EQ(bytes, 600u);
    EXPECT_EQ(printer.Code({0x0749}), 0);
    // After 0x0749 ends the scan, asking for a block is refused again with 0x0309.
    EXPECT_EQ(printer.Code({0x0748}), 0x0309);
}

// The same state machine over the line: the answer frame carries the new
// fiscal status word.
class MirraOverTheLine : public SimLineTest {};

// The answer frame holds the printer word, the fiscal word, the command code, the return code and
// the extension, so field 1 shows the ticket bits and field 3 the refusal.
TEST_F(MirraOverTheLine, AnswerFramesCarryTheDocumentBits)
{
    std::string bytes = Exchange(ExtendedCommand(0x81, 0x0A01, 0x0180));
    auto frames = SplitFrames(bytes);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].fields, (TFieldList{Word(0x0000), Word(0xC081), Word(0x0A01), Word(0x0000), Word(0x0180)}));

    bytes = Exchange(ExtendedCommand(0x82, 0x0A06, 0x0001, NoReplaceLines()));
    frames = SplitFrames(bytes);
    ASSERT_EQ(frames.size(), 1u);
    // Closing before any item gives 0x0A0F, the same code that CloseBeforeItem expects.
    EXPECT_EQ(frames[0].fields[3], Word(0x0A0F));
}

} // namespace
} // namespace kelt
