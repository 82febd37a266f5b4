// The "Preferencias" tab against the emulator: what "Recibir preferencias"
// shows, and that "Enviar preferencias" right after it leaves the printer as
// it was, but for the automatic-payment text, which ends as the invoice's.

#include <QCheckBox>
#include <QLineEdit>

#include "app/main_form.h"
#include "app/tabs/pref_tab.h"
#include "printer_tabs_fixture.h"

namespace kelt {
namespace {

using test::PrinterTabsTest;

// Snapshot of the emulator's preference words, the two non-fiscal document flags and both
// automatic-payment texts; the defaulted == compares every field, so one EXPECT_EQ checks a whole
// send.
struct TStored {
    uint16_t tck, tckInv, crNt;
    bool nfLogo, nfShopLines;
    std::string tckAutoPay, tckInvAutoPay;
    bool operator==(const TStored&) const = default;
};

class PrefTabSimTest : public PrinterTabsTest {
protected:
    TPrefTab& Tab() { return *Form().tabPref; }
    // Reads the emulator's printer data through With and copies out just the fields a receive or
    // send touches.
    TStored Stored()
    {
        return Sim().Printer().With([](const TPrinterData& d) {
            return TStored{d.tckPrefs, d.tckInvPrefs, d.crNtPrefs, d.nfLogo, d.nfShopLines, d.tckAutoPay,
                           d.tckInvAutoPay};
        });
    }
    // Overwrites those fields in the emulator directly, with no command sent, to set up what a
    // later "actPrefGet" reads back.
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

TEST_F(PrefTabSimTest, ReceiveShowsEachKindAndSendWritesItBackUnchanged)
{
    // Bit n of each word is grid row n (see EveryBoxReachesItsOwnPreference); 0x2A55 has row 1
    // clear, so chkPrefTckQxP stays unchecked while rows 0, 4, 11 and 13 are checked.
    const TStored printer{0x2A55, 0x1583, 0x2242, false, true, "PAGO TIQUE", "PAGO FACTURA"};
    Store(printer);
    Trigger("actPrefGet");
    // Ticket bits 0, 2, 4, 6, 9, 11, 13; invoice 0, 1, 7, 8, 10, 12; credit note 1, 6, 9, 13.
    EXPECT_TRUE(Tab().chkPrefTckPayInfo->isChecked());
    EXPECT_FALSE(Tab().chkPrefTckQxP->isChecked());
    EXPECT_TRUE(Tab().chkPrefTckConsFinal->isChecked());
    EXPECT_TRUE(Tab().chkPrefTckAutoPay->isChecked());
    EXPECT_TRUE(Tab().chkPrefTckUniqueQty->isChecked());
    EXPECT_TRUE(Tab().chkPrefTIQxP->isChecked());
    EXPECT_TRUE(Tab().chkPrefTIFscAdrs->isChecked());
    EXPECT_FALSE(Tab().chkPrefTIComAdrs->isChecked());
    EXPECT_TRUE(Tab().chkPrefTITotalLFs->isChecked());
    EXPECT_TRUE(Tab().chkPrefCNComAdrs->isChecked());
    EXPECT_FALSE(Tab().chkPrefCNLogo->isChecked());
    EXPECT_FALSE(Tab().chkPrefDNFLogo->isChecked());
    EXPECT_TRUE(Tab().chkPrefDNFShpLns->isChecked());
    // The single edit shows the invoice's automatic-payment text, not the ticket's "PAGO TIQUE".
    EXPECT_EQ(Tab().edtPrefAutoPayDesc->text(), "PAGO FACTURA");

    // Scrambles every field before sending, so only a send that writes all of them can restore the
    // received values.
    Store({0x0101, 0x0101, 0x0101, true, false, "x", "y"});
    Trigger("actPrefSend");
    TStored expected = printer;
    // The edit held the invoice's text, and the send writes it into both automatic-payment fields.
    expected.tckAutoPay = printer.tckInvAutoPay;
    EXPECT_EQ(Stored(), expected);
}

TEST_F(PrefTabSimTest, TheAutomaticPaymentTextIsMarkupInTheEditAndAttributesInThePrinter)
{
    const QString markup = QStringLiteral("^ePAGO^E ^wAUTOMÁTICO");
    Tab().edtPrefAutoPayDesc->setText(markup);
    Trigger("actPrefSend");
    const TStored sent = Stored();
    EXPECT_EQ(sent.tckAutoPay, sent.tckInvAutoPay);
    // The ^ markup reaches the printer as escape bytes, with no caret left.
    EXPECT_NE(sent.tckAutoPay.find('\x1B'), std::string::npos);
    EXPECT_EQ(sent.tckAutoPay.find('^'), std::string::npos);
    // Clearing the edit first makes the receive the only possible source of the markup checked
    // next.
    Tab().edtPrefAutoPayDesc->clear();
    Trigger("actPrefGet");
    EXPECT_EQ(Tab().edtPrefAutoPayDesc->text(), markup);
}

TEST_F(PrefTabSimTest, EveryBoxReachesItsOwnPreference)
{
    // One box at a time: the printer holds exactly that preference.
    for (int row = 0; row < TPrefTab::kRows; ++row) {
        for (int column = 0; column < TPrefTab::kColumns; ++column) {
            QCheckBox* only = Tab().Box(row, column);
            // Box gives null for a kind that lacks the preference (an empty name in kGrid), so
            // those cells are skipped.
            if (!only)
                continue;
            SCOPED_TRACE(only->objectName().toStdString());
            // Every checkbox on the tab is set, not only the grid's, so exactly one is checked
            // when the send runs.
            for (QCheckBox* box : Tab().findChildren<QCheckBox*>())
                box->setChecked(box == only);
            Trigger("actPrefSend");
            const TStored s = Stored();
            // The row is the bit and the column picks the word. For example, chkPrefCNUniqueQty at
            // row 13, column 2 gives crNt 0x2000 and zero for tck and tckInv. A column-3 box
            // leaves all three words zero.
            const uint16_t bit = static_cast<uint16_t>(1u << row);
            EXPECT_EQ(s.tck, column == 0 ? bit : 0);
            EXPECT_EQ(s.tckInv, column == 1 ? bit : 0);
            EXPECT_EQ(s.crNt, column == 2 ? bit : 0);
            // The non-fiscal document's two preferences are stored as flags, not bits.
            EXPECT_EQ(s.nfLogo, only == Tab().chkPrefDNFLogo);
            EXPECT_EQ(s.nfShopLines, only == Tab().chkPrefDNFShpLns);
            // And back: clearing the boxes, receiving checks just that one.
            for (QCheckBox* box : Tab().findChildren<QCheckBox*>())
                box->setChecked(false);
            // The receive must set every box from the printer, clearing the rest, so only the box
            // just sent comes back checked.
            Trigger("actPrefGet");
            for (QCheckBox* box : Tab().findChildren<QCheckBox*>())
                EXPECT_EQ(box->isChecked(), box == only) << box->objectName().toStdString();
        }
    }
}

} // namespace
} // namespace kelt
