// The "Documento en progreso" tab against the emulator: hidden until the
// technician asks for it, then the page of the document the printer has open.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include "app/main_form.h"
#include "app/tabs/doc_now_tab.h"
#include "printer_tabs_fixture.h"

namespace kelt {
namespace {

using test::PrinterTabsTest;

// Fixture that reaches the "Documento en progreso" tab through the main form and drives the
// emulator with the same component calls the form's handlers make.
class DocNowTabTest : public PrinterTabsTest {
protected:
    // Dereferences the form's tabDocNow pointer, so every helper assumes the form has already
    // built that tab.
    TDocNowTab& Tab() { return *Form().tabDocNow; }
    // Runs a component command the way a handler does.
    void Command(const std::function<bool(TFPMirraHostControl&)>& call)
    {
        // The port is opened before every command, so a test can begin with Command without any
        // other setup.
        Form().OpenFPPort();
        // ASSERT_TRUE inside a void helper returns only from the helper, so after a refused
        // command the calling test keeps running and its later expectations report the fallout.
        ASSERT_TRUE(Form().CheckAnswer(call(*Form().FPOrvex), false));
    }
    // Looks the view-menu entry up by object name among the menu bar's children and yields null if
    // none carries that name, which the first test asserts against before using it.
    QAction* ViewEntry() { return Form().menuBar()->findChild<QAction*>(QStringLiteral("mnuViewDocNow")); }
    // The entry is checked first so the tab is visible by the time it is made the current page;
    // the first test shows that checking the entry is what unhides the tab.
    void ShowTab()
    {
        ViewEntry()->setChecked(true);
        Form().PageControl1->setCurrentWidget(&Tab());
    }
    // Caption of the inner page the tab reports as shown, found by that page's index in
    // pgeDocNowInfo.
    QString ShownCaption() { return Tab().pgeDocNowInfo->tabText(Tab().pgeDocNowInfo->indexOf(Tab().ShownPage())); }
    // Counts the inner pages whose tab is visible; the tests expect exactly one, the page for the
    // kind of document the printer has open.
    int VisibleInnerTabs()
    {
        int visible = 0;
        for (int i = 0; i < Tab().pgeDocNowInfo->count(); ++i)
            visible += Tab().pgeDocNowInfo->isTabVisible(i) ? 1 : 0;
        return visible;
    }
};

// The entry starts unchecked with the tab hidden, and checking it both ways toggles the tab's
// visibility on the outer page control.
TEST_F(DocNowTabTest, HiddenUntilShownFromTheViewMenu)
{
    auto* pages = Form().PageControl1;
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(&Tab())));
    ASSERT_NE(ViewEntry(), nullptr);
    EXPECT_TRUE(ViewEntry()->isCheckable());
    EXPECT_FALSE(ViewEntry()->isChecked());
    ViewEntry()->setChecked(true);
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(&Tab())));
    ViewEntry()->setChecked(false);
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(&Tab())));
}

// Each key starts from a freshly shown tab, since the previous key press has already moved the
// outer page away from it.
TEST_F(DocNowTabTest, CtrlTabLeavesThePageBothWays)
{
    auto* pages = Form().PageControl1;
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_PageDown, Qt::Key_Backtab, Qt::Key_PageUp}) {
        ShowTab();
        // Shift+Tab arrives as Key_Backtab, so that key alone carries Shift together with Control;
        // the others use Control only.
        const auto modifiers = key == Qt::Key_Backtab ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        // The key goes to the inner tab bar, yet it is the outer page control that must change its
        // current page.
        QTest::keyClick(Tab().pgeDocNowInfo->tabBar(), key, modifiers);
        // Readable shortcut text such as "Ctrl+PgDown", attached to each failure message.
        const std::string name = QKeySequence(modifiers | key).toString().toStdString();
        EXPECT_NE(pages->currentWidget(), &Tab()) << name;
        // The page the shortcut lands on must be a visible one, so hidden tabs have to be skipped.
        EXPECT_TRUE(pages->isTabVisible(pages->currentIndex())) << name;
    }
}

TEST_F(DocNowTabTest, TheTicketPageCarriesItsTexts)
{
    QStringList labels;
    // Gathers the text of every label on the ticket page, however deeply it is nested.
    for (QLabel* label : Tab().tabDocNowTck->findChildren<QLabel*>())
        labels << label->text();
    // Each text must match exactly, including the double space in "Total  impuestos :" and the
    // trailing spaces before each colon.
    for (const char* text : {"Boleta :", "TOTAL :", "Total exento :", "Total  impuestos :", "Total afecto a IVA :",
                             "Inicial", "Venta", "Descuento / Recargo", "Pagos", "Final", "cant./max :", "Items",
                             "Desc. / Rec.", "Impuestos", "Donaciones", "Total pagado :", "Total donaciones :",
                             "Total a pagar :", "Total vuelto :", "Pago a usar :"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    QStringList groups;
    for (QGroupBox* group : Tab().tabDocNowTck->findChildren<QGroupBox*>())
        groups << group->title();
    // Titles are compared in the order findChildren returns the group boxes, padding spaces
    // included.
    EXPECT_EQ(groups, (QStringList{" Fase actual : ", " Información adicional ", " Información de pagos ",
                                   " Información de cierre "}));
    EXPECT_EQ(Tab().chkDocNowMinAmount->text(), "Cerrar con importe minimo");
}

TEST_F(DocNowTabTest, NoDocumentShowsOtherAndCannotClose)
{
    ShowTab();
    // With no document open, a refresh sends only the status query.
    Trigger("actDocNowRefreshSts");
    EXPECT_EQ(LastReceivedFields(), test::Wire(0x0001, 0));
    EXPECT_EQ(Tab().ShownPage(), Tab().tabDocNowOther);
    EXPECT_EQ(Tab().pgeDocNowInfo->currentWidget(), Tab().tabDocNowOther);
    EXPECT_EQ(ShownCaption(), "No hay documento en progreso");
    // The "other" page stands in for the empty state, and it is the only inner tab left visible.
    EXPECT_EQ(VisibleInnerTabs(), 1);
    EXPECT_FALSE(Enabled("actDocNowSync"));
}

TEST_F(DocNowTabTest, ATicketInThePaymentPhaseShowsItsDetailsAndCloses)
{
    // The ticket is built by hand: one item at price "1000" with rate "0", then a payment of
    // "400", which leaves 1000 − 400 = 600 to pay.
    Command([](TFPMirraHostControl& fp) { return fp.CmdTckOpen(true, true); });
    Command([](TFPMirraHostControl& fp) {
        return fp.CmdTckItem(0, false, "", "", "", "", "descripcion", "10000", "1000", "0", "", "");
    });
    Command([](TFPMirraHostControl& fp) { return fp.CmdTckPayment(false, "", "Efectivo", "400"); });
    // No refresh action is triggered after this, so showing the tab must by itself load the
    // printer's state.
    Command([](TFPMirraHostControl& fp) { return fp.CmdGetStatus(); });

    ShowTab();
    EXPECT_EQ(Tab().ShownPage(), Tab().tabDocNowTck);
    EXPECT_EQ(ShownCaption(), "Boleta");
    EXPECT_EQ(VisibleInnerTabs(), 1);
    // Only the phase label at index 3 is enabled, and its text is printed on failure.
    for (int phase = 0; phase < 5; ++phase)
        EXPECT_EQ(Tab().lblDocNowPhase[phase]->isEnabled(), phase == 3) << Tab().lblDocNowPhase[phase]->text().toStdString();
    // The minimum-amount check is disabled once the phase reaches 3, as the parameterised test
    // below also checks.
    EXPECT_FALSE(Tab().chkDocNowMinAmount->isEnabled());
    EXPECT_EQ(Tab().edtDocNowTckTotal->text(), "1000");
    // Counters 0 and 3 each read 1 after one item and one payment; the other counters are not
    // checked.
    EXPECT_EQ(Tab().edtDocNowQty[0]->text(), "1");
    EXPECT_EQ(Tab().edtDocNowQty[3]->text(), "1");
    EXPECT_EQ(Tab().edtDocNowPaid->text(), "400");
    EXPECT_EQ(Tab().edtDocNowToPay->text(), "600");
    EXPECT_EQ(Tab().edtDocNowChange->text(), "0");
    EXPECT_EQ(Tab().edtDocNowDonations->text(), "0");
    // Even with a zero rate the tax field shows a value rather than staying blank.
    EXPECT_FALSE(Tab().edtDocNowTckTax->text().isEmpty());
    // Still something to pay: a payment may be chosen.
    EXPECT_TRUE(Tab().cmbDocNowPays->isEnabled());
    EXPECT_TRUE(Enabled("actDocNowSync"));

    // Sync closes the open ticket in the emulator; the tab then falls back to the empty page and
    // sync is disabled again.
    Trigger("actDocNowSync");
    EXPECT_EQ(Sim().Printer().Document(), TSimDocKind::None);
    EXPECT_EQ(Tab().ShownPage(), Tab().tabDocNowOther);
    EXPECT_EQ(ShownCaption(), "No hay documento en progreso");
    EXPECT_FALSE(Enabled("actDocNowSync"));
}

// One ticket state for the parameterised test, built from up to two items and at most one payment.
struct TicketCase {
    const char* name;
    int items;       // of the two below, in turn
    const char* paid;  // one payment of this amount; empty for none
    // Index of the only phase label expected to be enabled.
    int phase;
    const char* taxes;
    const char* toPay;
    // Drives the enabled state of the payment label, its combo box and the "actDocNowGetPayments"
    // action together.
    bool payable;    // "Pago a usar :", its list and "Recibir pagos"
    // Lets gtest print the case by its name instead of dumping raw bytes.
    friend void PrintTo(const TicketCase& c, std::ostream* out) { *out << c.name; }
};

class DocNowTicket : public DocNowTabTest, public ::testing::WithParamInterface<TicketCase> {};

TEST_P(DocNowTicket, ShowsTheTaxTotalAndOffersAPaymentWhileOneIsDue)
{
    const TicketCase& c = GetParam();
    Command([](TFPMirraHostControl& fp) { return fp.CmdTckOpen(true, true); });
    // 10,00 at 21 % holds 1,74 of tax; 5,00 at 10,5 % holds 0,48.
    const char* const prices[] = {"1000", "500"};
    const char* const rates[] = {"2100", "1050"};
    // Capturing i by reference is sound because Command runs the lambda before returning.
    for (int i = 0; i < c.items; ++i)
        Command([&](TFPMirraHostControl& fp) {
            return fp.CmdTckItem(0, false, "", "", "", "", "descripcion", "10000", prices[i], rates[i], "", "");
        });
    // An empty paid string has a zero first character, which skips the payment entirely.
    if (*c.paid)
        Command([&](TFPMirraHostControl& fp) { return fp.CmdTckPayment(false, "", "Efectivo", c.paid); });
    Command([](TFPMirraHostControl& fp) { return fp.CmdGetStatus(); });

    ShowTab();
    // ASSERT rather than EXPECT, because every later check reads widgets on the ticket page.
    ASSERT_EQ(Tab().ShownPage(), Tab().tabDocNowTck);
    for (int phase = 0; phase < 5; ++phase)
        EXPECT_EQ(Tab().lblDocNowPhase[phase]->isEnabled(), phase == c.phase) << phase;
    EXPECT_EQ(Tab().edtDocNowTckTax->text(), c.taxes);
    EXPECT_EQ(Tab().edtDocNowToPay->text(), c.toPay);
    EXPECT_EQ(Tab().cmbDocNowPays->isEnabled(), c.payable);
    EXPECT_EQ(Tab().lblDocNowPays->isEnabled(), c.payable);
    EXPECT_EQ(Act("actDocNowGetPayments")->isEnabled(), c.payable);
    // Closing with a minimum amount is offered only before phase 3.
    EXPECT_EQ(Tab().chkDocNowMinAmount->isEnabled(), c.phase < 3);
}

// Selling: 10,00 + 5,00 = 1500 to pay, with taxes 174 + 48 = 222. PartlyPaid: 1500 − 400 = 1100.
// PaidInFull: one item of 1000 paid in full leaves 0, so no payment can be chosen.
INSTANTIATE_TEST_SUITE_P(
    Phases, DocNowTicket,
    ::testing::Values(TicketCase{"JustOpened", 0, "", 0, "0", "0", true},
                      TicketCase{"Selling", 2, "", 1, "222", "1500", true},
                      TicketCase{"PartlyPaid", 2, "400", 3, "222", "1100", true},
                      TicketCase{"PaidInFull", 1, "1000", 3, "174", "0", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocNowTabTest, ANonFiscalDocumentShowsItsNumberAndLines)
{
    // This time the tab is shown before the document exists, so an explicit refresh is needed at
    // 197 for it to see the document.
    ShowTab();
    Command([](TFPMirraHostControl& fp) { return fp.CmdNFOpen(stRoll, true); });
    Command([](TFPMirraHostControl& fp) { return fp.CmdNFText("linea 1"); });
    Command([](TFPMirraHostControl& fp) { return fp.CmdNFText("linea 2"); });
    // The expected number is read straight from the emulator's document data, not assumed.
    const uint32_t number = Sim().Printer().With([](const TPrinterData& d) { return d.document.number; });

    Trigger("actDocNowRefreshSts");
    EXPECT_EQ(Tab().ShownPage(), Tab().tabDocNowDNF);
    EXPECT_EQ(ShownCaption(), "Documento no fiscal");
    EXPECT_EQ(VisibleInnerTabs(), 1);
    EXPECT_EQ(Tab().edtDocNowDNFNum->text(), QString::number(number));
    // One counted line for each CmdNFText call.
    EXPECT_EQ(Tab().edtDocNowQtyLns->text(), "2");
    EXPECT_TRUE(Enabled("actDocNowSync"));
}

} // namespace
} // namespace kelt
