// The "Configuración" tab against the emulator: the printer's clock sent,
// synchronised and read with the 2000 + yy rule, and the speed buttons behind
// the dip-switch check.

#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>
#include <QTimeEdit>

#include "app/main_form.h"
#include "app/tabs/config_tab.h"
#include "printer_tabs_fixture.h"

namespace kelt {
namespace {

using test::PrinterTabsTest;
using test::Wire;

// Fixture for the Configuración tab: Tab() reaches the tab through the main form, and
// StillPrinterClock() fixes the emulator's clock for tests that read back what they set.
class ConfigTabTest : public PrinterTabsTest {
protected:
    TConfigTab& Tab() { return *Form().tabConfig; }
    // The printer's clock stands at a fixed moment plus what it was set to.
    void StillPrinterClock()
    {
        // The clock returns one constant instant, so the date and time set by one command come
        // back unchanged by the next read, and the exact label text below can be compared.
        Sim().Printer().SetClock([] { return TSimTimePoint(std::chrono::seconds(1715769000)); });
    }
};

TEST_F(ConfigTabTest, SynchroniseSendsThePCClockAndShowsItInThePickers)
{
    // The tab's clock is replaced so synchronising sends a known moment. 2014-03-03 14:05:09 goes
    // on the wire as day-month-year "030314" and hour-minute-second "140509", and the date picker
    // shows the four-digit year.
    Tab().Clock = [] { return QDateTime(QDate(2014, 3, 3), QTime(14, 5, 9)); };
    Trigger("actCfgSyncDateTime");
    EXPECT_EQ(LastReceivedFields(), Wire(0x0501, 0, {"030314", "140509"}));
    EXPECT_EQ(Tab().edtCfgDateToSend->text(), "03/03/2014");
    EXPECT_EQ(Tab().edtCfgTimeToSend->time(), QTime(14, 5, 9));
}

TEST_F(ConfigTabTest, ReadingShowsTheTwelveHourClockAndSendingItBackSendsTheSame)
{
    StillPrinterClock();
    // The date is set directly through the component, and its answer is checked, before the tab is
    // used to read it.
    Form().FPOrvex->SetSyncMode(true);
    Form().OpenFPPort();
    ASSERT_TRUE(Form().CheckAnswer(Form().FPOrvex->CmdSetDateTime("311299", "235959"), false));

    // "311299" is read with the 2000 + yy rule as 31 Dec 2099. The label keeps the two-digit year
    // and shows the time on a twelve-hour clock (23:59:59 becomes 11:59:59 pm), while the pickers
    // hold the full date and the 24-hour time.
    Trigger("actCfgGetDateTime");
    EXPECT_EQ(Tab().lblCfgFPDateTime->text(), "31/12/99 11:59:59 pm");
    EXPECT_EQ(Tab().edtCfgDateToSend->date(), QDate(2099, 12, 31));
    EXPECT_EQ(Tab().edtCfgDateToSend->text(), "31/12/2099");
    EXPECT_EQ(Tab().edtCfgTimeToSend->time(), QTime(23, 59, 59));

    // Sending from the pickers gives back exactly the fields that were set, so read and send
    // round-trip.
    Trigger("actCfgSendDateTime");
    EXPECT_EQ(LastReceivedFields(), Wire(0x0501, 0, {"311299", "235959"}));
}

TEST_F(ConfigTabTest, AnAnswerThatNamesNoDateLeavesLabelAndPickers)
{
    // The label and pickers are given known values first, so the test can show that a bad answer
    // changes none of them.
    Tab().lblCfgFPDateTime->setText("antes");
    Tab().edtCfgDateToSend->setDate(QDate(2020, 5, 6));
    Tab().edtCfgTimeToSend->setTime(QTime(7, 8, 9));
    // The read command is answered with a date field that is not all digits; the error box quotes
    // it word for word.
    Sim().Commands().Register(0x0502, [](const TSimCommand&) {
        TSimAnswer answer;
        answer.data = {"3112x9", "235959"};
        return answer;
    });
    test::TBoxCatcher box;
    Trigger("actCfgGetDateTime");
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, "'3112x9' no es una fecha válida");
    EXPECT_EQ(Tab().lblCfgFPDateTime->text(), "antes");
    EXPECT_EQ(Tab().edtCfgDateToSend->date(), QDate(2020, 5, 6));
    EXPECT_EQ(Tab().edtCfgTimeToSend->time(), QTime(7, 8, 9));
}

TEST_F(ConfigTabTest, ShowingTheTabPutsThePCClockInThePickers)
{
    Tab().Clock = [] { return QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)); };
    // Making the tab current is enough to fill the pickers from the injected clock: 2031-01-02
    // shows day first as "02/01/2031".
    Form().PageControl1->setCurrentWidget(&Tab());
    EXPECT_EQ(Tab().edtCfgDateToSend->text(), "02/01/2031");
    EXPECT_EQ(Tab().edtCfgTimeToSend->time(), QTime(3, 4, 5));
}

// The order of these names matches the extensions expected below, so the button at index i sends
// extension i.
constexpr const char* kSpeedActions[] = {"actCfg38400", "actCfg19200", "actCfg9600", "actCfg57600",
                                         "actCfg115200"};

TEST_F(ConfigTabTest, SpeedButtonsWaitForADipSwitchCheckThatAllowsThem)
{
    // The window is built before the buttons are looked up, so they are checked in their starting
    // state: disabled.
    Form();
    for (const char* name : kSpeedActions)
        EXPECT_FALSE(Enabled(name)) << name;

    struct TCheck {
        uint16_t dipSwitches;
        bool allowed;
    };
    // Switch values 4 and 0 allow the speed change, and 2 and 1 refuse it. The list ends on an
    // allowing value, so the failed check after the loop starts from BaudChangeAllowed being true.
    for (const TCheck check : {TCheck{4, true}, TCheck{2, false}, TCheck{1, false}, TCheck{0, true}}) {
        SCOPED_TRACE(check.dipSwitches);
        TFieldList chars = Sim().Diagnostics().FiscalChars();
        // Field 11 of the fiscal characteristics holds two bytes: a zero byte, then the switch
        // value.
        chars[11] = std::string{0, static_cast<char>(check.dipSwitches)};
        Sim().Diagnostics().SetFiscalChars(chars);
        test::TBoxCatcher box;
        Trigger("actCfgCheckDipSw");
        // The check sends command 0x020A with extension 0, the same code the diagnostic tab uses
        // to read the fiscal characteristics.
        EXPECT_EQ(LastReceivedFields(), Wire(0x020A, 0));
        EXPECT_EQ(box.shown, !check.allowed);
        if (!check.allowed) {
            EXPECT_EQ(box.title, "Atención!");
            EXPECT_EQ(box.text,
                      "La configuración de los dip-switches no permite que se cambie la velocidad de comunicación");
        }
        EXPECT_EQ(Form().BaudChangeAllowed, check.allowed);
        for (const char* name : kSpeedActions)
            EXPECT_EQ(Enabled(name), check.allowed) << name;
    }

    // A failed check leaves the buttons as they were.
    Sim().ForceReturnCode(0x0001);
    // Return code 0x0001 makes the check fail. An error box is shown, yet the flag keeps the true
    // left by the last loop pass.
    test::TBoxCatcher refused;
    Trigger("actCfgCheckDipSw");
    EXPECT_TRUE(refused.shown);
    EXPECT_TRUE(Form().BaudChangeAllowed);
}

TEST_F(ConfigTabTest, EachSpeedButtonAsksThePrinterForItsSpeed)
{
    Form().BaudChangeAllowed = true;
    const uint16_t extensions[] = {0, 1, 2, 3, 4};   // 38400, 19200, 9600, 57600, 115200
    // Each button is triggered once, and the last frame sent must carry that button's extension,
    // from 0 to 4.
    for (size_t i = 0; i < std::size(kSpeedActions); ++i) {
        Trigger(kSpeedActions[i]);
        EXPECT_EQ(LastReceivedFields(), Wire(0x000A, extensions[i])) << kSpeedActions[i];
    }
    // The component keeps its own speed.
    EXPECT_EQ(Form().FPOrvex->BaudRate(), br115200);
}

} // namespace
} // namespace kelt
