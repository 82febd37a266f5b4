// The "Impresora" tab against the emulator: each button's command and
// arguments as the printer receives them.

#include <QPushButton>
#include <QSpinBox>

#include "app/main_form.h"
#include "app/tabs/printer_tab.h"
#include "printer_tabs_fixture.h"
#include "user_click.h"

namespace kelt {
namespace {

using test::PrinterTabsTest;
using test::Wire;

// One mechanics button: the action it is tied to, its caption, its setup, and the frame the
// printer must receive.
struct TMechanicsCase {
    const char* action;
    const char* caption;  // of its button
    int lines;    // put in the station's spin edit first; 0 leaves it at 1
    int loaded;   // paper in the slip (0) or validation (1) station; -1 none
    TFieldList wire;
};

// Lets gtest print a failing case by its action name.
std::ostream& operator<<(std::ostream& os, const TMechanicsCase& c)
{
    return os << c.action;
}

class PrinterTabCommands : public PrinterTabsTest, public ::testing::WithParamInterface<TMechanicsCase> {};

TEST_P(PrinterTabCommands, SendTheirCommandWithTheirArguments)
{
    const TMechanicsCase& c = GetParam();
    TPrinterTab& tab = *Form().tabPrinter;
    // Precondition: a fresh tab starts its roll spin edit at 1.
    EXPECT_EQ(tab.edtPrtRollLines->value(), 1);
    if (c.lines) {
        // All three stations' edits get the count, so the test need not know which edit a button
        // reads.
        for (QSpinBox* spin : {tab.edtPrtRollLines, tab.edtPrtSlipLines, tab.edtPrtValidLines})
            spin->setValue(c.lines);
    }
    // The emulator's slip station holds -1, 0 or 1 as given by the case, so the eject buttons find
    // paper where they expect it.
    Sim().Printer().With([&](TPrinterData& d) { d.slipStation = c.loaded; });
    Form().PageControl1->setCurrentWidget(&tab);
    // The button name comes from the action: "actPrtRollLF" loses "act" and becomes
    // "btnPrtRollLF".
    const QString name = QStringLiteral("btn") + QString::fromLatin1(c.action).mid(3);
    auto* button = tab.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
    // Records any message box, since an error box would mean the command was refused or failed.
    test::TBoxCatcher box;
    // A user-like click on the shown page, rather than triggering the action.
    test::UserClick(button);
    EXPECT_FALSE(box.shown) << box.text.toStdString();
    EXPECT_EQ(LastReceivedFields(), c.wire);
    // A single click must send exactly one frame.
    EXPECT_EQ(FramesReceived(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PrinterTabCommands,
    ::testing::Values(TMechanicsCase{"actPrtRollLF", "Avanzar papel", 0, -1, Wire(0x0701, 0, {"1"})},
                      TMechanicsCase{"actPrtCutPaper", "Cortar papel", 0, -1, Wire(0x0702, 0)},
                      TMechanicsCase{"actPrtLoadSlip", "Cargar papel", 0, -1, Wire(0x0703, 0)},
                      TMechanicsCase{"actPrtCancelWaitSlip", "Cancelar espera", 0, -1, Wire(0x0705, 0)},
                      TMechanicsCase{"actPrtEjectNormSlip", "Expulsión normal", 0, 0, Wire(0x0704, 0x0000)},
                      TMechanicsCase{"actPrtEjectRevSlip", "Expulsión reversa", 0, 0, Wire(0x0704, 0x0100)},
                      TMechanicsCase{"actPrtSlipLF", "Avanzar papel", 3, 0, Wire(0x0701, 1, {"3"})},
                      TMechanicsCase{"actPrtLoadValid", "Cargar papel", 0, -1, Wire(0x0703, 1)},
                      TMechanicsCase{"actPrtCancelWaitValid", "Cancelar espera", 0, -1, Wire(0x0705, 0)},
                      TMechanicsCase{"actPrtEjectNormValid", "Expulsión normal", 0, 1, Wire(0x0704, 0x0001)},
                      TMechanicsCase{"actPrtEjectRevValid", "Expulsión reversa", 0, 1, Wire(0x0704, 0x0101)},
                      TMechanicsCase{"actPrtValidLF", "Avanzar papel", 5, 1, Wire(0x0701, 2, {"5"})},
                      TMechanicsCase{"actPrtOpenCshDrw1", "Abrir cajón de dinero 1", 0, -1, Wire(0x0707, 0)},
                      TMechanicsCase{"actPrtOpenCshDrw2", "Abrir cajón de dinero 2", 0, -1, Wire(0x0707, 1)}),
    [](const auto& info) { return std::string(info.param.action); });

TEST_F(PrinterTabsTest, ALineCountBeyondWhatTheCommandCarriesIsRefusedUnsent)
{
    TPrinterTab& tab = *Form().tabPrinter;
    // No upper limit in the edit; the command's count has 16 bits.
    tab.edtPrtRollLines->setValue(40000);
    // The edit itself accepts 40000, so the limit has to come from the command.
    EXPECT_EQ(tab.edtPrtRollLines->value(), 40000);
    test::TBoxCatcher box;
    Trigger("actPrtRollLF");
    // The refusal shows a box and sends nothing.
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, "La cantidad de líneas debe estar entre 1 y 32767");
    EXPECT_EQ(FramesReceived(), 0u);
    // 32767 is the largest count accepted, and it is sent as the text "32767".
    tab.edtPrtRollLines->setValue(32767);
    Trigger("actPrtRollLF");
    EXPECT_EQ(LastReceivedFields(), Wire(0x0701, 0, {"32767"}));
}

} // namespace
} // namespace kelt
