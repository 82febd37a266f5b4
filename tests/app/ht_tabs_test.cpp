// "Encabezados y colas" and "Líneas de establecimiento": the configuration
// list, the edits, the format buttons and sending and reading the lines,
// against the printer emulator over a pty.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "app/ht_config.h"
#include "control/mirra_host_control.h"
#include "app/tabs/ht_bottom_bar.h"
#include "app/tabs/line_format.h"
#include "app/tabs/line_tabs.h"
#include "tabs_sim_fixture.h"
#include "user_click.h"

namespace kelt {
namespace {

// Fixture for the header, trailer and shop-line tabs. Lines are numbered across the tabs: 0 to 9
// are headers, 10 to 19 trailers and 20 to 29 shop lines.
class LineTabs : public test::TabsSimTest {
protected:
    THTBottomBar& Bar() { return *Form().pnlHTBottom; }
    QLineEdit* Line(int index) { return Bar().LineEdit(index); }

    // What a user's pick in the drop-down does.
    void PickConfig(const QString& name)
    {
        QComboBox* list = Bar().cmbHTConfig;
        const int index = list->findText(name);
        // An ASSERT inside a void helper only returns from the helper; the calling test carries
        // on.
        ASSERT_GE(index, 0) << name.toStdString();
        list->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only on a user's pick, so
        // the signal is emitted by hand to run the tab's reaction.
        emit list->activated(index);
    }
    // What typing a name into the list does.
    void TypeConfigName(const QString& name)
    {
        // Selecting all and deleting with a key, then typing key by key, goes through the same
        // editing path as a user, so the matching and completion react to each character.
        QLineEdit* edit = Bar().cmbHTConfig->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, name);
    }
    // Returns a pointer into the profile's list, or nullptr if no configuration has that name. It
    // stays valid only while the configuration stays in the list.
    TKELTHTConfig* Config(const QString& name)
    {
        for (const auto& config : Profile().HTs)
            if (config->Name == name)
                return config.get();
        return nullptr;
    }
    void Focus(QLineEdit* edit)
    {
        // The window is activated first so that setFocus really gives the edit the focus and the
        // tab records it as the current line. The wait's result is ignored.
        Form().activateWindow();
        (void)QTest::qWaitForWindowActive(&Form());
        edit->setFocus();
        QApplication::processEvents();
    }
    std::string Held(int index)
    {
        return Sim().Printer().With([index](const auto& d) {
            // For example, index 25 reads shopInfo[5] and index 12 reads trailer[2].
            return index < 10 ? d.header[size_t(index)] : index < 20 ? d.trailer[size_t(index - 10)]
                                                                     : d.shopInfo[size_t(index - 20)];
        });
    }
};

TEST_F(LineTabs, SentLinesComeBackWithTheirAttributesIntoThePrinterConfiguration)
{
    TMainForm& f = Form();
    Show(f.tabHTs);
    PickConfig("Lleno");
    // Indices from each group, including one barcode line on the shop tab.
    const std::pair<int, QString> lines[] = {
        {0, "^eAB^EC"},
        {1, QString::fromUtf8("^uAño^U ñandú")},
        {19, "^e^wTOTAL^E^W fin"},
        {20, "^i^cCalle 1^I^C centro"},
        {29, "^b464321DATA"},
    };
    for (const auto& [index, text] : lines)
        Line(index)->setText(text);
    // An edit is written into the selected configuration at once.
    EXPECT_EQ(Config("Lleno")->GetLine(0), "^eAB^EC");

    Act("actHTSendAll")->trigger();
    // The headers tab sends 10 headers and 10 trailers, and the untyped lines carry what "Lleno"
    // holds. The shop tab adds 10 more, 30 in all.
    EXPECT_EQ(Commands(), 20u);
    EXPECT_EQ(Held(0), std::string("\x1B\x01" "AB\x1B\x00" "C", 7));
    EXPECT_EQ(Held(5), "Linea de encabezado #6");
    Show(f.tabShopLns);
    Act("actHTSendAll")->trigger();
    EXPECT_EQ(Commands(), 30u);
    EXPECT_EQ(Held(29), "\x1B\x80" "E\x64\x03\x02\x01" "DATA");

    // The printer's lines replace the edits and land in "Configuración IF".
    for (int k = 0; k < 30; ++k)
        Line(k)->setText("borrada");
    Act("actHTGetAll")->trigger();
    Show(f.tabHTs);
    Act("actHTGetAll")->trigger();
    // Reading the shop lines and then the headers and trailers takes 30 more commands. The lines
    // read land in the edits and in "Configuración IF", which becomes the selection.
    EXPECT_EQ(Commands(), 60u);
    EXPECT_EQ(Bar().cmbHTConfig->currentText(), QString::fromUtf8("Configuración IF"));
    TKELTHTConfig* printer = Config(QString::fromUtf8("Configuración IF"));
    ASSERT_NE(printer, nullptr);
    for (const auto& [index, text] : lines) {
        EXPECT_EQ(Line(index)->text(), text) << index;
        EXPECT_EQ(printer->GetLine(index), text) << index;
    }
    EXPECT_EQ(printer->GetLine(12), "Linea de cola #3");
}

TEST_F(LineTabs, ReadingOnlyTheTrailersKeepsTheHeaderEditsAndStoresThem)
{
    TMainForm& f = Form();
    Show(f.tabHTs);
    PickConfig("Lleno");
    // Header values the printer holds but which must not be read.
    Sim().Printer().With([](auto& d) {
        for (size_t k = 0; k < 10; ++k) {
            d.header[k] = "no leida";
            d.trailer[k] = "Cola " + std::to_string(k + 1);
        }
    });
    // Unchecking the headers greys their edits only; the checkbox and the trailer edits stay
    // usable.
    f.tabHTs->chkHTHeaders->click();
    EXPECT_FALSE(f.tabHTs->edtHTHeader[0]->isEnabled());
    EXPECT_TRUE(f.tabHTs->chkHTHeaders->isEnabled());
    EXPECT_TRUE(f.tabHTs->edtHTTrailer[0]->isEnabled());

    Act("actHTGetAll")->trigger();
    // Only the ten trailers are read. The header edits keep "Lleno"'s values, and "Configuración
    // IF" stores those too.
    EXPECT_EQ(Commands(), 10u);
    TKELTHTConfig* printer = Config(QString::fromUtf8("Configuración IF"));
    ASSERT_NE(printer, nullptr);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(Line(k)->text(), QString("Linea de encabezado #%1").arg(k + 1));
        EXPECT_EQ(printer->GetLine(k), QString("Linea de encabezado #%1").arg(k + 1));
        EXPECT_EQ(Line(10 + k)->text(), QString("Cola %1").arg(k + 1));
        EXPECT_EQ(printer->GetLine(10 + k), QString("Cola %1").arg(k + 1));
    }

    // Neither group checked: nothing to send or read.
    f.tabHTs->chkHTTrailers->click();
    // Enabled states are refreshed by RunUpdates; with both groups unchecked both actions turn
    // off.
    f.ActionManager1->RunUpdates();
    EXPECT_FALSE(Act("actHTSendAll")->isEnabled());
    EXPECT_FALSE(Act("actHTGetAll")->isEnabled());
}

TEST_F(LineTabs, TheFirstRefusalEndsTheSendingWithItsMessage)
{
    TMainForm& f = Form();
    Show(f.tabHTs);
    PickConfig("Lleno");
    // Every answer now carries the refusal code, so sending stops after the first command. Its
    // message is the one the control library gives for that code.
    Sim().ForceReturnCode(0x0001);
    QString error;
    ExpectErrorBox(&error);
    Act("actHTSendAll")->trigger();
    EXPECT_EQ(Commands(), 1u);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(error, QString::fromStdString(f.FPOrvex->GetReturnCodeMsg()));
}

TEST_F(LineTabs, AReadingCutShortKeepsWhatItReadInThePrinterConfigurationAndItsButtonsFollowIt)
{
    TMainForm& f = Form();
    Show(f.tabHTs);
    ASSERT_EQ(Bar().cmbHTConfig->currentText(), "Vacio");
    ASSERT_FALSE(Bar().btnHTDelCfg->isEnabled());
    // A printer that refuses to give its third header line.
    Sim().Commands().Register(0x0509, [](const TSimCommand& command) {
        TSimAnswer answer;
        const int line = std::stoi(command.data.at(0));
        if (line == 3)
            answer.returnCode = 0x0001;
        else
            answer.data = {"Leida " + std::to_string(line)};
        return answer;
    });
    QString error;
    ExpectErrorBox(&error);
    Act("actHTGetAll")->trigger();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Commands(), 3u);

    EXPECT_EQ(Bar().cmbHTConfig->currentText(), QString::fromUtf8("Configuración IF"));
    TKELTHTConfig* printer = Config(QString::fromUtf8("Configuración IF"));
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(Line(1)->text(), "Leida 2");
    EXPECT_EQ(printer->GetLine(1), "Leida 2");
    EXPECT_EQ(Line(2)->text(), "");
    // "Configuración IF" is selected: it can be removed, its name not added again.
    EXPECT_TRUE(Bar().btnHTDelCfg->isEnabled());
    EXPECT_FALSE(Bar().btnHTAddCfg->isEnabled());
}

TEST_F(LineTabs, TheConfigurationListFollowsWhatTheUserTypesAndKeepsVacioAsItIs)
{
    TMainForm& f = Form();
    Show(f.tabHTs);
    THTBottomBar& bar = Bar();
    // The first configuration is selected at start.
    ASSERT_EQ(bar.cmbHTConfig->currentText(), "Vacio");
    EXPECT_FALSE(bar.btnHTDelCfg->isEnabled());
    EXPECT_FALSE(bar.btnHTAddCfg->isEnabled());
    Line(0)->setText("cambiada");
    EXPECT_EQ(Config("Vacio")->GetLine(0), "");

    TypeConfigName("Fanta");
    // "Fanta" matches no configuration. Nothing is selected, "+" is enabled, and the edits are
    // kept.
    EXPECT_EQ(bar.SelectedIndex(), -1);
    EXPECT_TRUE(bar.btnHTAddCfg->isEnabled());
    EXPECT_FALSE(bar.btnHTDelCfg->isEnabled());
    EXPECT_EQ(Line(0)->text(), "cambiada");
    QTest::keyClicks(bar.cmbHTConfig->lineEdit(), "sia");
    // "sia" completes "Fantasia", which is selected at index 2 with the caret after its 8
    // characters. Its lines replace the edits.
    EXPECT_EQ(bar.SelectedIndex(), 2);
    EXPECT_EQ(bar.cmbHTConfig->lineEdit()->cursorPosition(), 8);
    EXPECT_FALSE(bar.cmbHTConfig->lineEdit()->hasSelectedText());
    EXPECT_EQ(Line(0)->text(), Config("Fantasia")->GetLine(0));
    EXPECT_TRUE(bar.btnHTDelCfg->isEnabled());
    EXPECT_FALSE(bar.btnHTAddCfg->isEnabled());

    // "+" keeps the edits as a new configuration under the typed name.
    Line(3)->setText("cuarta");
    TypeConfigName("Nueva");
    // "+" copies the current edits, including "cuarta", into a fourth configuration.
    bar.btnHTAddCfg->click();
    ASSERT_EQ(Profile().HTs.size(), 4u);
    EXPECT_EQ(Profile().HTs.back()->Name, "Nueva");
    EXPECT_EQ(Profile().HTs.back()->GetLine(0), Config("Fantasia")->GetLine(0));
    EXPECT_EQ(Profile().HTs.back()->GetLine(3), "cuarta");
    EXPECT_EQ(bar.cmbHTConfig->currentText(), "Nueva");
    EXPECT_EQ(bar.cmbHTConfig->count(), 4);

    // "-" removes it and selects the one above.
    bar.btnHTDelCfg->click();
    EXPECT_EQ(Profile().HTs.size(), 3u);
    EXPECT_EQ(bar.cmbHTConfig->currentText(), "Fantasia");
    EXPECT_EQ(bar.cmbHTConfig->count(), 3);
}

TEST_F(LineTabs, FormatButtonsFollowTheCaretAndInsertTheirCodes)
{
    TMainForm& f = Form();
    Show(f.tabHTs);
    PickConfig("Lleno");
    QLineEdit* edit = Line(0);
    edit->setText("A^eBC");
    // In "A^eBC", caret 1 (before ^) and caret 2 (inside the code) are outside bold; caret 3,
    // after "^e", is inside it.
    edit->setCursorPosition(1);
    Focus(edit);
    ASSERT_EQ(f.CurrentLineEdit, edit);
    QToolButton* bold = f.FormatButtons[0];
    QToolButton* underline = f.FormatButtons[1];
    EXPECT_FALSE(bold->isChecked());
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_FALSE(bold->isChecked());
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_TRUE(bold->isChecked());

    QTest::keyClick(edit, Qt::Key_Right);
    // At caret 4, after B, underline inserts "^u" and the caret moves to 6. Bold, already on, then
    // inserts its closing "^E".
    test::UserClick(underline);
    EXPECT_EQ(edit->text(), "A^eB^uC");
    EXPECT_EQ(edit->cursorPosition(), 6);
    EXPECT_TRUE(underline->isChecked());
    EXPECT_TRUE(bold->isChecked());
    test::UserClick(bold);
    EXPECT_EQ(edit->text(), "A^eB^u^EC");
    EXPECT_FALSE(bold->isChecked());
    EXPECT_EQ(Config("Lleno")->GetLine(0), "A^eB^u^EC");

    // Without a current line edit the buttons change nothing.
    test::UserClick(f.tabHTs->edtHTCBHeight);
    EXPECT_EQ(f.CurrentLineEdit, nullptr);
    test::UserClick(f.FormatButtons[2]);
    EXPECT_EQ(edit->text(), "A^eB^u^EC");
}

TEST_F(LineTabs, UpAndDownRunAroundTheTabsEnabledLines)
{
    TMainForm& f = Form();
    Show(f.tabHTs);
    Focus(Line(0));
    // Up from the first line wraps to the last enabled line of the tab, and Down from it wraps
    // back to the first.
    QTest::keyClick(Line(0), Qt::Key_Up);
    EXPECT_EQ(f.CurrentLineEdit, Line(19));
    QTest::keyClick(Line(19), Qt::Key_Down);
    EXPECT_EQ(f.CurrentLineEdit, Line(0));
    QTest::keyClick(Line(0), Qt::Key_Down);
    EXPECT_EQ(f.CurrentLineEdit, Line(1));

    // Disabled header lines are passed over.
    f.tabHTs->chkHTHeaders->click();
    Focus(Line(19));
    QTest::keyClick(Line(19), Qt::Key_Down);
    EXPECT_EQ(f.CurrentLineEdit, Line(10));

    Show(f.tabShopLns);
    Focus(Line(29));
    QTest::keyClick(Line(29), Qt::Key_Down);
    EXPECT_EQ(f.CurrentLineEdit, Line(20));
}

TEST_F(LineTabs, OnASmallScreenUpAndDownKeepTheFocusedLineInViewWithoutScrollingOtherwise)
{
    TMainForm& f = Form();
    Show(f.tabHTs);
    f.setMinimumSize(0, 0);
    // A window small enough for the page to scroll; the ASSERT below checks that it really does.
    f.resize(700, 380);
    QApplication::processEvents();
    auto* scroller = f.findChild<QScrollArea*>(QStringLiteral("tabHTsScroller"));
    ASSERT_NE(scroller, nullptr);
    ASSERT_GT(scroller->verticalScrollBar()->maximum(), 0) << "the page must scroll for this test";
    // A line counts as in view only when its whole rectangle lies inside the viewport.
    const auto inView = [scroller](QWidget* edit) {
        const QRect box(edit->mapTo(scroller->viewport(), QPoint(0, 0)), edit->size());
        return scroller->viewport()->rect().contains(box);
    };

    Focus(Line(0));
    ASSERT_TRUE(inView(Line(1)));
    QTest::keyClick(Line(0), Qt::Key_Down);
    EXPECT_EQ(f.CurrentLineEdit, Line(1));
    // Moving to a line that is already visible must not scroll.
    EXPECT_EQ(scroller->verticalScrollBar()->value(), 0);

    QTest::keyClick(Line(1), Qt::Key_Up);
    QTest::keyClick(Line(0), Qt::Key_Up);
    EXPECT_EQ(f.CurrentLineEdit, Line(19));
    EXPECT_TRUE(inView(Line(19)));
    QTest::keyClick(Line(19), Qt::Key_Down);
    EXPECT_EQ(f.CurrentLineEdit, Line(0));
    EXPECT_TRUE(inView(Line(0)));
}

// One barcode setting: the type index, the typed height, the width text, the position and font
// indices, the line expected after the first click, and the height the edit shows afterwards.
struct BarcodeCase {
    const char* name;
    int type;
    const char* height;
    const char* width;
    int position;
    int font;
    const char* line;
    const char* heightShown;
};

class BarcodeButton : public LineTabs, public ::testing::WithParamInterface<BarcodeCase> {};

TEST_P(BarcodeButton, PutsItsCodeBeforeTheLineAndTakesItAway)
{
    TMainForm& f = Form();
    Show(f.tabHTs);
    PickConfig("Lleno");
    THTsTab& tab = *f.tabHTs;
    const BarcodeCase& c = GetParam();
    tab.cmbHTCBType->setCurrentIndex(c.type);
    tab.edtHTCBHeight->setText(c.height);
    tab.cmbHTCBWidth->setCurrentText(c.width);
    tab.cmbHTCBPos->setCurrentIndex(c.position);
    tab.cmbHTCBFont->setCurrentIndex(c.font);
    QLineEdit* edit = Line(4);
    edit->setText("DATA");
    Focus(edit);

    // The first click puts the code before the line's text and may rewrite the height edit. The
    // second click removes the code again.
    test::UserClick(tab.btnHTBarcode);
    EXPECT_EQ(edit->text(), c.line);
    EXPECT_EQ(tab.edtHTCBHeight->text(), c.heightShown);
    test::UserClick(tab.btnHTBarcode);
    EXPECT_EQ(edit->text(), "DATA");

    // Releasing the button on a line no longer than a code empties it.
    tab.btnHTBarcode->setChecked(true);
    edit->setText("^b0");
    test::UserClick(tab.btnHTBarcode);
    EXPECT_EQ(edit->text(), "");
}

// The height is written in hex and limited to 255: "100" becomes 64, "300" becomes FF and is shown
// as 255, and the non-number "abc" becomes 40 and is shown as 64.
INSTANTIATE_TEST_SUITE_P(
    Parameters, BarcodeButton,
    ::testing::Values(BarcodeCase{"Code39", 4, "100", "3", 2, 1, "^b464321DATA", "100"},
                      BarcodeCase{"HeightAbove255", 0, "300", "0", 0, 0, "^b0FF000DATA", "255"},
                      BarcodeCase{"HeightNotANumber", 8, "abc", "6", 3, 0, "^b840630DATA", "64"}),
    [](const ::testing::TestParamInfo<BarcodeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelt
