// The "Documentos" tab against the printer emulator: every sample, from its
// button, menu or tool-bar button, sends exactly its commands; the audits
// group picks its range and commands and can be cancelled.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "case_name.h"
#include "app/progress_window.h"
#include "app/tabs/docs_tab.h"
#include "mirra_e2e_samples.h"
#include "printer_work_fixture.h"
#include "z_closings.h"

namespace kelt::test {
namespace {

using kelt::testing::THostStep;

// How a sample's action gets pressed: through the tab's own button or through the tool-bar button
// bound to the same action.
enum class TVia { TabButton, ToolBar };

// One sample document: the action it triggers, how it is pressed, the options it needs, and the
// host steps it should send.
struct SampleCase {
    const char* name;
    const char* action;
    TVia via;
    // Selects RadioButton2 when true and chkDocsTckSmp when false before the button is pressed.
    bool complete;
    int homologated;  // the kind list's entry; -1 for the others
    // Produces the calls that, made by hand, must send the same commands the sample sends.
    std::function<std::vector<THostStep>()> expected;
    friend void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.name; }
};

class DocsSample : public PrinterWorkTest, public ::testing::WithParamInterface<SampleCase> {
protected:
    void Press(const SampleCase& c)
    {
        TMainForm& f = Form();
        QAction* action = Act(c.action);
        if (c.via == TVia::ToolBar) {
            // The tool-bar button is the widget the tool bar created for the action, so a missing
            // binding fails the ASSERT.
            auto* button = qobject_cast<QToolButton*>(f.ToolBar->widgetForAction(action));
            ASSERT_TRUE(button) << c.action;
            button->click();
        } else {
            // The tab button's name is derived from the action's name: "actDocsSmpTck".mid(3)
            // gives "DocsSmpTck", which becomes "btnDocsSmpTck".
            auto* button = f.tabDocs->findChild<QPushButton*>(QStringLiteral("btn") + QString::fromLatin1(c.action).mid(3));
            ASSERT_TRUE(button) << c.action;
            button->click();
        }
    }
};

TEST_P(DocsSample, SendsExactlyTheSamplesCommandsAndThePrinterPrintsIt)
{
    const SampleCase& c = GetParam();
    TMainForm& f = Form();
    f.PageControl1->setCurrentWidget(f.tabDocs);
    (c.complete ? f.tabDocs->RadioButton2 : f.tabDocs->chkDocsTckSmp)->setChecked(true);
    if (c.homologated >= 0)
        f.tabDocs->cmbDocsDNFHType->setCurrentIndex(c.homologated);

    // What the sample's calls send when made by hand; the sample asks for the status first.
    f.OpenFPPort();
    // The hand-made replay starts with a status query because the sample itself asks for the
    // status first.
    ASSERT_TRUE(f.FPOrvex->CmdGetStatus());
    for (const THostStep& step : c.expected())
        ASSERT_TRUE(step.call(*f.FPOrvex) && f.FPOrvex->ReturnCode() == 0) << f.FPOrvex->ReturnCodeMsg();
    // What the replay sent becomes the expected sequence, and Forget clears it so that only the
    // press is compared.
    const std::vector<TReceived> expected = Received();
    Forget();
    // Baseline count, so that exactly one more printed document can be required afterwards.
    const size_t printed = Sim().Printer().Printed().size();

    QString error;
    ExpectErrorBox(error);
    Press(c);
    // Any error box raised during the press leaves its text in error, which must stay empty.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(Received(), expected);
    EXPECT_EQ(Sim().Printer().Printed().size(), printed + 1);
    // The action manager must have finished, so the sample does not leave an action hanging.
    EXPECT_FALSE(f.ActionManager1->ActionBusy());
}

std::vector<SampleCase> Samples()
{
    using namespace kelt::testing;
    std::vector<SampleCase> cases = {
        {"TicketSimple", "actDocsSmpTck", TVia::TabButton, false, -1, [] { return TicketSteps(false); }},
        {"TicketCompleteFromTheToolBar", "actDocsSmpTck", TVia::ToolBar, true, -1, [] { return TicketSteps(true); }},
        {"InvoiceSimple", "actDocsTF", TVia::TabButton, false, -1, [] { return InvoiceSteps(false, false); }},
        {"InvoiceComplete", "actDocsTF", TVia::TabButton, true, -1, [] { return InvoiceSteps(true, false); }},
        {"DebitNoteSimple", "actDocsDbtNote", TVia::TabButton, false, -1, [] { return InvoiceSteps(false, true); }},
        {"DebitNoteComplete", "actDocsDbtNote", TVia::TabButton, true, -1, [] { return InvoiceSteps(true, true); }},
        {"CreditNoteSimple", "actDocsCrdNote", TVia::TabButton, false, -1, [] { return CreditNoteSteps(false); }},
        {"CreditNoteComplete", "actDocsCrdNote", TVia::TabButton, true, -1, [] { return CreditNoteSteps(true); }},
        {"NonFiscal", "actDocsDNF", TVia::TabButton, false, -1, [] { return NonFiscalSteps(); }},
        {"NonFiscalFromTheToolBar", "actDocsDNF", TVia::ToolBar, false, -1, [] { return NonFiscalSteps(); }},
        {"XReport", "actDocsXReport", TVia::TabButton, false, -1, [] { return XReportSteps(); }},
        {"XReportFromTheToolBar", "actDocsXReport", TVia::ToolBar, false, -1, [] { return XReportSteps(); }},
        {"JournalReport", "actDocsJournalInfo", TVia::TabButton, false, -1, [] { return JournalReportSteps(); }},
    };
    // Case names for the eleven homologated kinds, in the same order as the kind list's entries.
    static const char* const kinds[] = {"CreditCard", "Pharmacy",       "Parking", "Delivery", "ServicePayment",
                                        "MoneyInOut", "ChangeCoupon",   "CurrentAccount", "PayNote", "ReceiptX",
                                        "CreditOperationWarning"};
    // The kind index is used both as the combo index and as HomologatedSteps' argument; it is
    // captured by value because the lambda runs later, during the test.
    for (int kind = 0; kind < 11; ++kind)
        cases.push_back({kinds[kind], "actDocsDNFH", TVia::TabButton, false, kind,
                         [kind] { return HomologatedSteps(static_cast<size_t>(kind)); }});
    return cases;
}

// Each instance is named after its case, so filters and reports read, for example,
// "Samples/DocsSample.Pharmacy/…".
INSTANTIATE_TEST_SUITE_P(Samples, DocsSample, ::testing::ValuesIn(Samples()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The Z closing asks first ------------------------------------------------------

enum class TZVia { TabButton, ToolBar, Menu };
// ClickNo and ClickYes press buttons with the mouse; PressEnter takes the default button and
// PressEscape takes the escape button.
enum class TZAnswer { ClickNo, PressEnter, PressEscape, ClickYes };

struct ZCase {
    const char* name;
    TZVia via;
    TZAnswer answer;
    friend void PrintTo(const ZCase& c, std::ostream* out) { *out << c.name; }
};

// While it lives, answers the Z question as a technician does, once it shows,
// and closes any other box, keeping its text: that one was not expected.
class TZQuestionAnswerer {
public:
    // The box runs its own modal loop, which blocks the call that pressed the button, so a 10 ms
    // timer polls for the active modal widget from inside that loop.
    explicit TZQuestionAnswerer(TZAnswer answer)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Any box other than the Z question, or the question appearing a second time, has its
            // text recorded and is closed so the test cannot hang on it.
            if (box->objectName() != QStringLiteral("ZCloseQuestion") || asked) {
                unexpected += box->text();
                box->close();
                return;
            }
            asked = true;
            // Both the main and the informative text are kept, since the wording checked by the
            // test may sit in either one.
            question = box->text() + QLatin1Char('\n') + box->informativeText();
            // Recorded before answering, so the test can require No as the default even when Yes
            // is clicked.
            defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
            switch (answer) {
            case TZAnswer::ClickNo:
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
                break;
            case TZAnswer::PressEnter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case TZAnswer::PressEscape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case TZAnswer::ClickYes:
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                break;
            }
        });
        timer_.start();
    }

    bool asked = false;
    bool defaultIsNo = false;
    QString question;
    QString unexpected;

private:
    // The timer stops polling when the answerer goes out of scope.
    QTimer timer_;
    TModalExpected expected_;
};

class ZCloseQuestion : public PrinterWorkTest, public ::testing::WithParamInterface<ZCase> {
protected:
    // A real click, on a shown and active main window.
    void Press(TZVia via)
    {
        TMainForm& f = Form();
        // A real mouse click needs the main window to be active, so the test waits for that before
        // clicking.
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        switch (via) {
        case TZVia::TabButton: {
            f.PageControl1->setCurrentWidget(f.tabDocs);
            auto* button = f.tabDocs->findChild<QPushButton*>(QStringLiteral("btnDocsZClose"));
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        case TZVia::ToolBar: {
            auto* button = qobject_cast<QToolButton*>(f.ToolBar->widgetForAction(Act("actDocsZClose")));
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        case TZVia::Menu: {
            QMenuBar* bar = f.menuBar();
            QAction* title = nullptr;
            // The menu title is matched by its text including the "&" mnemonic; if several titles
            // match, the last one wins.
            for (QAction* a : bar->actions())
                if (a->text() == QStringLiteral("D&ocumentos"))
                    title = a;
            ASSERT_TRUE(title && title->menu());
            // Clicking the title's centre on the bar opens its drop-down menu.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
            QMenu* menu = title->menu();
            // The entry's geometry is only valid once the menu is visible and exposed, so the test
            // waits up to 2000 ms for both.
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            // The menu's own entry, "&Cierre Z", runs the action.
            QAction* entry = menu->findChild<QAction*>(QStringLiteral("mnuactDocsZClose"));
            // The entry must be one of the menu's own actions, otherwise actionGeometry would not
            // describe a real spot to click.
            ASSERT_TRUE(entry && menu->actions().contains(entry));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            break;
        }
        }
    }
    // Number of Z closings the emulator has recorded.
    int ZClosings()
    {
        return Sim().Printer().With([](const TPrinterData& d) { return static_cast<int>(d.zClosings.size()); });
    }
};

TEST_P(ZCloseQuestion, OnlyAYesClosesTheFiscalDay)
{
    const ZCase& c = GetParam();
    const bool yes = c.answer == TZAnswer::ClickYes;
    // Builds the form before the baselines are taken, and Forget then clears whatever building it
    // sent.
    Form();
    const size_t printed = Sim().Printer().Printed().size();
    const int closings = ZClosings();
    Forget();

    TZQuestionAnswerer answerer(c.answer);
    Press(c.via);
    EXPECT_TRUE(answerer.asked);
    EXPECT_TRUE(answerer.defaultIsNo);
    EXPECT_TRUE(answerer.question.contains(QStringLiteral("cierra la jornada fiscal"))) << answerer.question.toStdString();
    EXPECT_TRUE(answerer.unexpected.isEmpty()) << answerer.unexpected.toStdString();
    if (yes) {
        // Yes sends the status query and then the closing command 0x0801, prints one document and
        // records one closing.
        EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0801}));
        EXPECT_EQ(Sim().Printer().Printed().size(), printed + 1);
        EXPECT_EQ(ZClosings(), closings + 1);
    } else {
        // Any other answer sends nothing at all, not even the status query.
        EXPECT_TRUE(ReceivedCodes().empty());
        EXPECT_EQ(Sim().Printer().Printed().size(), printed);
        EXPECT_EQ(ZClosings(), closings);
    }
    EXPECT_FALSE(Form().ActionManager1->ActionBusy());
}

// Enter and Escape both count as No, because No is the default button and Escape answers No.
INSTANTIATE_TEST_SUITE_P(Answers, ZCloseQuestion, ::testing::Values(
    ZCase{"TabButtonAnsweredNo", TZVia::TabButton, TZAnswer::ClickNo},
    ZCase{"TabButtonEnterTakesTheDefaultNo", TZVia::TabButton, TZAnswer::PressEnter},
    ZCase{"ToolBarEscapeIsNo", TZVia::ToolBar, TZAnswer::PressEscape},
    ZCase{"MenuAnsweredNo", TZVia::Menu, TZAnswer::ClickNo},
    ZCase{"TabButtonAnsweredYes", TZVia::TabButton, TZAnswer::ClickYes},
    ZCase{"ToolBarAnsweredYes", TZVia::ToolBar, TZAnswer::ClickYes},
    ZCase{"MenuAnsweredYes", TZVia::Menu, TZAnswer::ClickYes}),
    [](const auto& info) { return std::string(info.param.name); });

class DocsTab : public PrinterWorkTest {};

TEST_F(DocsTab, TheHomologatedKindsAreListedInTheirOrder)
{
    QComboBox* kinds = Form().tabDocs->cmbDocsDNFHType;
    // Eleven entries, matching the eleven homologated samples above.
    ASSERT_EQ(kinds->count(), 11);
    EXPECT_EQ(kinds->currentIndex(), 0);
    EXPECT_EQ(kinds->itemText(0), "Tarjeta de Crédito/Débito/Talón Promocional");
    EXPECT_EQ(kinds->itemText(8), "Pagaré");
    EXPECT_EQ(kinds->itemText(10), "Aviso de Operación de Crédito");
}

TEST_F(DocsTab, ASampleStartedWhileATicketIsOpenCancelsItFirst)
{
    TMainForm& f = Form();
    f.OpenFPPort();
    // A ticket is left open before the sample starts.
    ASSERT_TRUE(f.FPOrvex->CmdTckOpen(true, true));
    Forget();
    Act("actDocsDNF")->trigger();
    // After the status query, 0x0A07 is sent ahead of the non-fiscal document's own commands,
    // which is how the open ticket is cancelled first.
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0A07, 0x0E01, 0x0E02, 0x0E06}));
}

TEST_F(DocsTab, APayNoteWhoseSettingsAreRefusedSendsNeitherItsLinesNorTheNote)
{
    TMainForm& f = Form();
    // Entry 8 is "Pagaré", the pay note.
    f.tabDocs->cmbDocsDNFHType->setCurrentIndex(8);
    // The settings are checked like a command: a refusal still standing from
    // the status query counts against them.
    Sim().ForceReturnCode(0x0001);
    Forget();
    QString error;
    ExpectErrorBox(error);
    Act("actDocsDNFH")->trigger();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReceivedCodes(), std::vector<uint16_t>{0x0001});
}

TEST_F(DocsTab, AfterARefusedServicePaymentTheNextDocumentsCutAndPrintTheirLinesAgain)
{
    TMainForm& f = Form();
    // Entry 4 is the service payment, whose 0x0F05 command the handler below refuses.
    f.tabDocs->cmbDocsDNFHType->setCurrentIndex(4);
    Sim().Commands().Register(0x0F05, [](const TSimCommand&) {
        TSimAnswer answer;
        answer.returnCode = 0x0001;
        return answer;
    });
    Forget();
    QString error;
    ExpectErrorBox(error);
    Act("actDocsDNFH")->trigger();
    EXPECT_FALSE(error.isEmpty());
    // The failure stops the sample right after the refused command.
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0F05}));
    // After the failure, the component's flags ask again for a paper cut and for the header and
    // shop lines to be printed on the next document.
    EXPECT_TRUE(f.FPOrvex->CutPaper());
    EXPECT_TRUE(f.FPOrvex->PrtHdsTrs());
    EXPECT_TRUE(f.FPOrvex->PrtShpLns());
}

// ---- Audits ------------------------------------------------------------------------

class AuditsGroup : public PrinterWorkTest {
protected:
    // Every audit test starts with eight daily Z closings in the emulator.
    void SetUp() override
    {
        PrinterWorkTest::SetUp();
        Sim().Printer().With([](TPrinterData& d) {
            d.zClosings = kelt::testing::DailyZClosings(8, "0524");
        });
    }
    // Makes the Documents tab current first, so isVisible checks reflect the range-mode switch
    // rather than a hidden page.
    TDocsTab& Tab()
    {
        TMainForm& f = Form();
        f.PageControl1->setCurrentWidget(f.tabDocs);
        return *f.tabDocs;
    }
    // True while the emulator's sub-state shows an audit still in progress.
    bool AuditOpen()
    {
        return Sim().Printer().With([](const TPrinterData& d) { return d.subState == TSimSubState::AuditInProg; });
    }
};

TEST_F(AuditsGroup, TheRangeSwitchesBetweenDatesAndZNumbersKeepingTheValues)
{
    TDocsTab& t = Tab();
    // By default the range uses dates, and the Z fields default to 1 to 9999.
    EXPECT_TRUE(t.chkDocsByDate->isChecked());
    EXPECT_TRUE(t.edtDocsFromDate->isVisible());
    EXPECT_FALSE(t.edtDocsFromZ->isVisible());
    EXPECT_EQ(t.edtDocsFromZ->text(), "1");
    EXPECT_EQ(t.edtDocsToZ->text(), "9999");

    t.RadioButton4->click();
    EXPECT_TRUE(t.edtDocsFromZ->isVisible());
    EXPECT_TRUE(t.edtDocsToZ->isVisible());
    EXPECT_FALSE(t.edtDocsFromDate->isVisible());
    EXPECT_FALSE(t.edtDocsToDate->isVisible());
    t.edtDocsFromZ->setText(QStringLiteral("3"));

    // Switching back to dates keeps the Z value typed earlier, and the from-date still holds
    // today's date.
    t.chkDocsByDate->click();
    EXPECT_TRUE(t.edtDocsToDate->isVisible());
    EXPECT_FALSE(t.edtDocsToZ->isVisible());
    EXPECT_EQ(t.edtDocsFromZ->text(), "3");
    EXPECT_EQ(t.edtDocsFromDate->date(), QDate::currentDate());
}

// The range mode, whether the counter set is used, the summary command expected, and its data
// fields.
struct SummaryCase {
    const char* name;
    bool byZ;
    bool counterSet;
    uint16_t code;
    std::vector<std::string> range;
    friend void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }
};

class AuditSummaryButton : public AuditsGroup, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(AuditSummaryButton, PrintsTheSummaryOfItsSetAndRange)
{
    const SummaryCase& c = GetParam();
    TDocsTab& t = Tab();
    t.edtDocsFromDate->setDate(QDate(2024, 5, 2));
    t.edtDocsToDate->setDate(QDate(2024, 5, 6));
    (c.byZ ? t.RadioButton4 : t.chkDocsByDate)->click();
    t.chkDocsAcntAudit->setChecked(c.counterSet);
    Forget();
    Act("actDocsAuditResum")->trigger();
    const auto received = Received();
    // Exactly two commands: the status query, then the summary itself, with extension 1.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].code, 0x0001);
    EXPECT_EQ(received[1].code, c.code);
    EXPECT_EQ(received[1].extension, 1);
    // Dates are sent as ddMMyy, so 2 May 2024 becomes "020524".
    EXPECT_EQ(received[1].data, c.range);
}

// The counter set moves each code up by 0x10: 0x0810 becomes 0x0820 and 0x0811 becomes 0x0821.
INSTANTIATE_TEST_SUITE_P(
    Sets, AuditSummaryButton,
    ::testing::Values(SummaryCase{"ByDate", false, false, 0x0810, {"020524", "060524"}},
                      SummaryCase{"ByTheDefaultZRange", true, false, 0x0811, {"1", "9999"}},
                      SummaryCase{"ByDateOnTheCounterSet", false, true, 0x0820, {"020524", "060524"}},
                      SummaryCase{"ByZOnTheCounterSet", true, true, 0x0821, {"1", "9999"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuditsGroup, AnEmptyZNumberEndsTheSummaryBeforeAnyCommand)
{
    TDocsTab& t = Tab();
    t.RadioButton4->click();
    // An empty to-Z field must stop the summary with an error box before even the status query is
    // sent.
    t.edtDocsToZ->clear();
    Forget();
    QString error;
    ExpectErrorBox(error);
    Act("actDocsAuditResum")->trigger();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(Received().empty());
}

TEST_F(AuditsGroup, DecliningThePaperWarningSendsNothing)
{
    Tab();
    Forget();
    QString title;
    // The paper warning is the first modal box; cancelling it must send nothing at all.
    OnNextModal([&title](QWidget& modal) {
        title = modal.windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(&modal))
            box->button(QMessageBox::Cancel)->click();
    });
    Act("actDocsAuditDetail")->trigger();
    EXPECT_EQ(title, "Documentos de prueba");
    EXPECT_TRUE(Received().empty());
}

TEST_F(AuditsGroup, ADetailedAuditShowsItsPagesAndEndsWhenNoneRemain)
{
    TDocsTab& t = Tab();
    t.RadioButton4->click();
    t.edtDocsFromZ->setText(QStringLiteral("2"));
    // Z 2 to 8 covers seven of the eight closings.
    t.edtDocsToZ->setText(QStringLiteral("8"));
    std::vector<int> pages;
    bool shownWithoutBlocking = false;
    // Hooks the progress window when it appears under the name "AuditProgress", recording whether
    // it is modal and every page step it reports.
    TShowWatcher watch(QStringLiteral("AuditProgress"), [&](QWidget& w) {
        auto* window = static_cast<TProgressWindow*>(&w);
        shownWithoutBlocking = !window->isModal();
        QObject::connect(window, &TProgressWindow::ProgressChanged, window, [&pages](int step) { pages.push_back(step); });
    });
    // The final box is acknowledged with OK so the audit can return.
    OnNextModal([](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal))
            box->button(QMessageBox::Ok)->click();
    });
    Forget();
    Act("actDocsAuditDetail")->trigger();
    // A header, seven closings and a summary: three pages.
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0813, 0x0814, 0x0814, 0x0814, 0x0815}));
    EXPECT_TRUE(shownWithoutBlocking);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(AuditOpen());
    // The progress window is deleted once the audit ends, not merely hidden.
    EXPECT_EQ(t.findChild<TProgressWindow*>(), nullptr);
}

TEST_F(AuditsGroup, CancellingADetailedAuditEndsItInThePrinter)
{
    TDocsTab& t = Tab();
    t.RadioButton4->click();
    t.chkDocsAcntAudit->setChecked(true);
    TShowWatcher watch(QStringLiteral("AuditProgress"), [](QWidget& w) {
        auto* window = static_cast<TProgressWindow*>(&w);
        // The click is queued with a zero delay so it runs from the event loop after the window
        // has been shown, partway through the audit.
        QTimer::singleShot(0, window->btnCancel, [window] { window->btnCancel->click(); });
    });
    OnNextModal([](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal))
            box->button(QMessageBox::Ok)->click();
    });
    Forget();
    Act("actDocsAuditDetail")->trigger();
    // On the counter set, after the header and one page, 0x0826 ends the audit in the printer.
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0823, 0x0824, 0x0826}));
    EXPECT_FALSE(AuditOpen());
    // Cancelling must also release the action manager.
    EXPECT_FALSE(Form().ActionManager1->ActionBusy());
}

} // namespace
} // namespace kelt::test
