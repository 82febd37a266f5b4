// The format buttons and the barcode button pressed with the mouse, as a
// technician does: the click must reach the line edit that had the caret,
// with its caret and selection, on "Encabezados y colas" and on
// "Fiscalización", wherever the focus would go on the way.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "app/profiles.h"
#include "app/tabs/fisc_tab.h"
#include "app/tabs/ht_bottom_bar.h"
#include "app/tabs/line_tabs.h"
#include "tabs_sim_fixture.h"
#include "user_click.h"

namespace kelt {
namespace {

enum class TPage { HTs, Fisc };

class FormatButtonsTest : public test::TabsSimTest {
protected:
    // Shows the page and gives back the line edit the buttons are tried on.
    QLineEdit* LineOn(TPage page)
    {
        TMainForm& f = Form();
        if (page == TPage::HTs) {
            Show(f.tabHTs);
            return f.pnlHTBottom->LineEdit(0);
        }
        Show(f.tabFisc);
        return f.tabFisc->edtFiscAdrStreet;
    }

    // Puts the caret into edit with the mouse and selects its second character
    // with the keyboard.
    void SelectSecond(QLineEdit* edit)
    {
        test::UserClick(edit);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Right);
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QApplication::processEvents();
    }
};

struct FormatCase {
    const char* name;
    TPage page;
    int button;  // E, S, W, H, I, C
    friend void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }
};

class FormatButtonClick : public FormatButtonsTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatButtonClick, ActsOnTheLineThatHadTheCaretAndLeavesItThere)
{
    const FormatCase& c = GetParam();
    QLineEdit* edit = LineOn(c.page);
    edit->setText("ABC");
    SelectSecond(edit);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    ASSERT_EQ(edit->selectedText(), "B");

    QToolButton* button = Form().FormatButtons[c.button];
    const QString on = QStringLiteral("^") + QLatin1Char("euwhic"[c.button]);
    const QString off = on.toUpper();
    test::UserClick(button);
    EXPECT_EQ(edit->text().toStdString(), ("A" + on + "BC").toStdString());
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), edit) << "the caret must stay in the line";
    EXPECT_EQ(Form().CurrentLineEdit, edit);

    test::UserClick(button);
    EXPECT_EQ(edit->text().toStdString(), ("A" + on + off + "BC").toStdString());
    EXPECT_EQ(edit->cursorPosition(), 5);
    EXPECT_FALSE(button->isChecked());

    // The change went where the line is kept.
    if (c.page == TPage::Fisc) {
        EXPECT_EQ(Profile().AddressStreet.toStdString(), edit->text().toStdString());
    }
}

std::vector<FormatCase> FormatCases()
{
    static const char* const names[2][6] = {
        {"HTsBold", "HTsUnderscore", "HTsDblWidth", "HTsDbleHeight", "HTsInvert", "HTsColor"},
        {"FiscBold", "FiscUnderscore", "FiscDblWidth", "FiscDbleHeight", "FiscInvert", "FiscColor"}};
    std::vector<FormatCase> cases;
    for (int page = 0; page < 2; ++page)
        for (int button = 0; button < 6; ++button)
            cases.push_back({names[page][button], page == 0 ? TPage::HTs : TPage::Fisc, button});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Buttons, FormatButtonClick, ::testing::ValuesIn(FormatCases()),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(FormatButtonsTest, TheBarcodeButtonPutsItsCodeBeforeTheLineThatHadTheCaretAndTakesItAway)
{
    QLineEdit* edit = LineOn(TPage::HTs);
    THTsTab& tab = *Form().tabHTs;
    tab.cmbHTCBType->setCurrentIndex(4);
    tab.edtHTCBHeight->setText("100");
    tab.cmbHTCBWidth->setCurrentText("3");
    tab.cmbHTCBPos->setCurrentIndex(2);
    tab.cmbHTCBFont->setCurrentIndex(1);
    edit->setText("DATA");
    SelectSecond(edit);

    test::UserClick(tab.btnHTBarcode);
    EXPECT_EQ(edit->text().toStdString(), "^b464321DATA");
    EXPECT_TRUE(tab.btnHTBarcode->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), edit);

    test::UserClick(tab.btnHTBarcode);
    EXPECT_EQ(edit->text().toStdString(), "DATA");
    EXPECT_FALSE(tab.btnHTBarcode->isChecked());
}

TEST_F(FormatButtonsTest, WithTheCaretOutsideTheLinesTheButtonsChangeNoLine)
{
    QLineEdit* edit = LineOn(TPage::HTs);
    edit->setText("ABC");
    SelectSecond(edit);
    // The caret goes to the barcode's height: no line edit has it any more.
    test::UserClick(Form().tabHTs->edtHTCBHeight);
    ASSERT_EQ(QApplication::focusWidget(), Form().tabHTs->edtHTCBHeight);

    test::UserClick(Form().FormatButtons[0]);
    test::UserClick(Form().tabHTs->btnHTBarcode);
    EXPECT_EQ(edit->text().toStdString(), "ABC");
    EXPECT_EQ(Form().tabHTs->edtHTCBHeight->text().toStdString(), "0");
    // Nor do they show an attribute they did not put anywhere.
    EXPECT_FALSE(Form().FormatButtons[0]->isChecked());
    EXPECT_FALSE(Form().tabHTs->btnHTBarcode->isChecked());
}

TEST_F(FormatButtonsTest, TheButtonsShowTheAttributesAtTheCaretPlacedByTheMouse)
{
    QLineEdit* edit = LineOn(TPage::Fisc);
    edit->setText("A^eBC");
    test::UserClick(edit);
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_TRUE(Form().FormatButtons[0]->isChecked());
    // A click before the code: the press places the caret, the release shows it.
    test::UserClick(edit, QPoint(2, edit->height() / 2));
    ASSERT_EQ(edit->cursorPosition(), 0);
    EXPECT_FALSE(Form().FormatButtons[0]->isChecked());
}

} // namespace
} // namespace kelt
