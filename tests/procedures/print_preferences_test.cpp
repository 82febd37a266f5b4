// Print preferences per document kind: what goes on the wire (the non-fiscal
// establishment-lines bit inverted), and a receive followed by a send leaving
// the printer as it was.

#include "procedures/print_preferences.h"
#include "procedures/procedure_error.h"
#include "procedures/rt_format_tools.h"
#include "procedures_fixture.h"

namespace kelt {
namespace {

using testing::ProceduresTest;
using testing::Wire;

// One kind, the bits given to SendPrintPrefs and the fields expected on the wire.
struct TWireCase {
    const char* name;
    TPrefDocKind kind;
    TPrefBits bits;
    TFieldList wire;
};

std::ostream& operator<<(std::ostream& os, const TWireCase& c)
{
    return os << c.name;
}

class PrefsOnTheWire : public ProceduresTest, public ::testing::WithParamInterface<TWireCase> {};

TEST_P(PrefsOnTheWire, EachKindSendsItsOwnBits)
{
    PrinterOn(Com1, br9600);
    const TWireCase& c = GetParam();
    // "PAGO" is the automatic payment text; only the ticket and invoice frames carry it.
    SendPrintPrefs(Steps(), c.kind, c.bits, "PAGO");
    EXPECT_EQ(LastReceivedFields(), c.wire);
}

// The wire value is the given bits filtered per kind: the invoice clears 0x0038 (0x3FFF to
// 0x3FC7), the credit note clears 0x0839 (to 0x37C6), and the non-fiscal kind passes 0x0400 and
// inverts 0x0800, so 0x0C00 goes as 0x0400 and 0x0000 as 0x0800.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PrefsOnTheWire,
    ::testing::Values(TWireCase{"TicketAll", TPrefDocKind::Ticket, 0x3FFF, Wire(0x0A08, 0x3FFF, {"PAGO"})},
                      TWireCase{"TicketOddOnes", TPrefDocKind::Ticket, 0x1555, Wire(0x0A08, 0x1555, {"PAGO"})},
                      TWireCase{"InvoiceWithoutTicketOnlyRows", TPrefDocKind::TckInv, 0x3FFF,
                                Wire(0x0B08, 0x3FC7, {"PAGO"})},
                      TWireCase{"CreditNoteWithoutPayRows", TPrefDocKind::CrNt, 0x3FFF, Wire(0x0D08, 0x37C6)},
                      TWireCase{"NonFiscalLogoAndShopLines", TPrefDocKind::NonFiscal, 0x0C00, Wire(0x0E08, 0x0400)},
                      TWireCase{"NonFiscalNeither", TPrefDocKind::NonFiscal, 0x0000, Wire(0x0E08, 0x0800)},
                      TWireCase{"NonFiscalShopLinesOnly", TPrefDocKind::NonFiscal, 0x0800, Wire(0x0E08, 0x0000)}),
    [](const auto& info) { return std::string(info.param.name); });

class PrintPreferences : public ProceduresTest {
protected:
    // Snapshot of the emulator's preference fields, compared whole through the defaulted ==.
    struct TStored {
        uint16_t tck, tckInv, crNt;
        bool nfLogo, nfShopLines;
        std::string tckAutoPay, tckInvAutoPay;
        bool operator==(const TStored&) const = default;
    };
    // Reads the snapshot from the emulator; Store below writes one back, both through
    // Printer().With.
    TStored Stored()
    {
        return Sim().Printer().With([](const TPrinterData& d) {
            return TStored{d.tckPrefs, d.tckInvPrefs, d.crNtPrefs, d.nfLogo, d.nfShopLines, d.tckAutoPay,
                           d.tckInvAutoPay};
        });
    }
    void Store(const TStored& s)
    {
        Sim().Printer().With([&](TPrinterData& d) {
            d.tckPrefs = s.tck;
            d.tckInvPrefs = s.tckInv;
            d.crNtPrefs = s.crNt;
            d.nfLogo = s.nfLogo;
            d.nfShopLines = s.nfShopLines;
            d.tckAutoPay = s.tckAutoPay;
            d.tckInvAutoPay = s.tckInvAutoPay;
        });
    }
};

TEST_F(PrintPreferences, ReceivingThenSendingKeepsEveryKindAndTakesTheInvoiceText)
{
    PrinterOn(Com1, br9600);
    // Three starts: a mixed set, the widest bits each kind keeps on the wire, and all zero with an
    // empty ticket text.
    const TStored printer{0x2A55, 0x1583, 0x2242, false, true, "PAGO TIQUE", "PAGO FACTURA"};
    for (const TStored& start : {printer, TStored{0x3FFF, 0x3FC7, 0x37C6, true, false, "A", "B"},
                                 TStored{0, 0, 0, false, false, "", "C"}}) {
        Store(start);
        TPrintPreferences prefs;
        ReceivePrintPreferences(Steps(), prefs);
        // Receiving takes the invoice's automatic payment text, not the ticket's.
        EXPECT_EQ(prefs.autoPayText, start.tckInvAutoPay);
        // Every field is overwritten before sending, so a match afterwards proves the send wrote
        // each one back.
        Store({0x0101, 0x0101, 0x0101, !start.nfLogo, !start.nfShopLines, "x", "y"});
        SendPrintPreferences(Steps(), prefs);
        TStored expected = start;
        // prefs holds one text, and sending writes it to both ticket and invoice.
        expected.tckAutoPay = start.tckInvAutoPay;
        EXPECT_EQ(Stored(), expected) << std::hex << start.tck;
    }
}

TEST_F(PrintPreferences, TheAutomaticPaymentTextTravelsInItsPrinterFormAndComesBackAsMarkup)
{
    PrinterOn(Com1, br9600);
    const std::string markup = "^ePAGO^E ^uAUTOMATICO";
    const std::string printerText = TKELTRTFormatTools().ToPrinterText(markup);
    // Makes sure the markup really turns into escape codes, so the wire comparison below means
    // something.
    ASSERT_NE(printerText.find(TKELTRTFormatTools::kEsc), std::string::npos);
    TPrintPreferences prefs;
    prefs.autoPayText = markup;
    SendPrintPreferences(Steps(), prefs);
    EXPECT_EQ(Stored().tckAutoPay, Stored().tckInvAutoPay);
    const auto frames = Sim().Record().Frames();
    // One frame per kind; the first two, ticket and invoice, carry the converted text, with the
    // default bits 0.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].fields, Wire(0x0A08, 0, {printerText}));
    EXPECT_EQ(frames[1].fields, Wire(0x0B08, 0, {printerText}));

    TPrintPreferences received;
    ReceivePrintPreferences(Steps(), received);
    EXPECT_EQ(received.autoPayText, markup);
}

TEST_F(PrintPreferences, AFailureStopsTheKindsAfterIt)
{
    PrinterOn(Com1, br9600);
    Store({0x0001, 0x0002, 0x0004, true, true, "T", "F"});
    // The second query is refused: the ticket's preferences are in, the rest untouched.
    Sim().Commands().Register(0x0B09, [](const TSimCommand&) {
        TSimAnswer refusal;
        refusal.returnCode = 0x0001;
        return refusal;
    });
    TPrintPreferences prefs;
    prefs.Of(TPrefDocKind::TckInv) = 0x0100;
    prefs.Of(TPrefDocKind::NonFiscal) = 0x0400;
    EXPECT_THROW(ReceivePrintPreferences(Steps(), prefs), EProcedureError);
    // The ticket was read before the refusal; invoice and non-fiscal keep their preset values, and
    // the text is the ticket's since the invoice's was never read.
    EXPECT_EQ(prefs.Of(TPrefDocKind::Ticket), 0x0001);
    EXPECT_EQ(prefs.Of(TPrefDocKind::TckInv), 0x0100);
    EXPECT_EQ(prefs.Of(TPrefDocKind::NonFiscal), 0x0400);
    EXPECT_EQ(prefs.autoPayText, "T");
    EXPECT_EQ(FramesReceived(), 2u);

    // The send stops at its first refused frame: one more frame, three in all.
    Sim().ForceReturnCode(0x0001);
    EXPECT_THROW(SendPrintPreferences(Steps(), prefs), EProcedureError);
    EXPECT_EQ(FramesReceived(), 3u);
}

} // namespace
} // namespace kelt
