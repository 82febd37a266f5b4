// The main window against the printer emulator on a pseudo-terminal, with the
// component in sync mode on the Qt message pump.

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/action_manager.h"
#include "app/status_bar.h"
#include "app/tabs/diagnostic_tab.h"
#include "control/dialogs/config_dlg.h"
#include "control/dialogs/qt_fp_dialogs.h"
#include "control/dialogs/sts_mon_dlg.h"
#include "procedures/procedure_error.h"
#include "control/mirra_host_control.h"
#include "shell_fixture.h"
#include "sim_harness.h"

namespace kelt {
namespace {

// Emulator options for the given line speed, with pacing off.
TSimOptions AtBaud(int baud)
{
    TSimOptions options;
    options.baud = baud;
    // The widgets are the point; the line's timing at this speed is tested below them.
    options.pace = false;
    return options;
}


// Runs the shell fixture against a started emulator; it starts before the shell's set-up and stops
// after its tear-down, so it outlives the window.
class ShellSimTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        // A failed start ends the set-up before the shell is built.
        ASSERT_TRUE(sim.Start());
        ShellTest::SetUp();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        sim.Stop();
    }
    // The window's serial device is the slave end of the emulator's pseudo-terminal.
    QString DevicePath() override { return QString::fromStdString(sim.SlavePath()); }

    QAction* Act(const char* name) { return Form().ActionManager1->Action(QString::fromLatin1(name)); }

    // A fresh registry holds the component's first settings: Com1 at 1200 bit/s.
    TSimHarness sim{AtBaud(1200)};
};

TEST_F(ShellSimTest, TheFirstCommandOpensThePortAndReportsTheCommand)
{
    TMainForm& f = Form();
    // Nothing opens the port before the first command.
    EXPECT_EQ(f.FPOrvex->State(), EFP_S_Close);
    Act("actFPGetSts")->trigger();
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Ultimo comando - Obtener estado");
    EXPECT_EQ(f.FPOrvex->State(), EFP_S_Idle);
    EXPECT_EQ(sim->Record().CommandsHandled(), 1u);
    // 3 is the offline icon state, so the printer is no longer shown offline.
    EXPECT_NE(f.FPOrvex->GetIconState(), 3);

    // Now the port is open: configuration off, closing on; and back.
    f.ActionManager1->RunUpdates();
    // RunUpdates above recomputes the enabled states before they are read.
    EXPECT_FALSE(Act("actFPConfig")->isEnabled());
    EXPECT_TRUE(Act("actFPClose")->isEnabled());
    Act("actFPClose")->trigger();
    EXPECT_EQ(f.FPOrvex->State(), EFP_S_Close);
    f.ActionManager1->RunUpdates();
    EXPECT_TRUE(Act("actFPConfig")->isEnabled());
    EXPECT_FALSE(Act("actFPClose")->isEnabled());

    // Every frame went to the traffic log in the working folder.
    QFile log(home.Path("work/KELT_FP.log"));
    // The log must exist and hold at least one byte.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_GT(log.size(), 0);
}

TEST_F(ShellSimTest, ARefusedCommandOpensTheMonitorAndShowsTheReturnCodeText)
{
    TMainForm& f = Form();
    // The emulator answers with return code 0x0001, a refusal.
    sim->ForceReturnCode(0x0001);
    QString boxText;
    OnNextModal([&](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal))
            boxText = box->text();
    });
    Act("actFPGetSts")->trigger();
    const QString refusal = QString::fromStdString(f.FPOrvex->GetReturnCodeMsg());
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(boxText, refusal);
    EXPECT_EQ(f.StatusBar1->PanelText(0), refusal);
    auto* dialogs = dynamic_cast<TQtFPDialogs*>(f.FPOrvex->Dialogs());
    ASSERT_TRUE(dialogs && dialogs->StatusMonitor());
    EXPECT_TRUE(dialogs->StatusMonitor()->isVisible());
    // After the box, the tabs are enabled again and the action gate is released.
    EXPECT_TRUE(f.PageControl1->isEnabled());
    EXPECT_FALSE(f.ActionManager1->ActionBusy());
}

TEST_F(ShellSimTest, AQuietCheckOfARefusalReturnsFalseWithoutADialog)
{
    TMainForm& f = Form();
    sim->ForceReturnCode(0x0001);
    f.OpenFPPort();
    // The quiet check puts the refusal text in the status panel, but opens no box and no monitor.
    EXPECT_FALSE(f.CheckAnswer(f.FPOrvex->CmdGetStatus(), true));
    EXPECT_EQ(f.StatusBar1->PanelText(0), QString::fromStdString(f.FPOrvex->GetReturnCodeMsg()));
    auto* dialogs = dynamic_cast<TQtFPDialogs*>(f.FPOrvex->Dialogs());
    EXPECT_FALSE(dialogs->StatusMonitor() && dialogs->StatusMonitor()->isVisible());
    // The next status check passes, so the forced return code no longer holds.
    EXPECT_TRUE(f.CheckAnswer(f.FPOrvex->CmdGetStatus(), true));
}

// Qt sends an empty hint whenever the mouse leaves a hinted control, also when
// a window opens under it.
TEST_F(ShellSimTest, TheCommandsOutcomeStaysInPanelZeroWhenTheMouseLeavesAHint)
{
    TMainForm& f = Form();
    auto* exitButton = qobject_cast<QToolButton*>(f.ToolBar->widgetForAction(Act("FileExit1")));
    ASSERT_NE(exitButton, nullptr);
    // A bare Enter or Leave event is enough for Qt to send the hint, or the empty hint.
    auto enterAndLeave = [](QWidget* widget, QEvent::Type type) {
        QEvent event(type);
        QApplication::sendEvent(widget, &event);
    };

    // A hint goes when the mouse leaves its control.
    enterAndLeave(exitButton, QEvent::Enter);
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Cerrar la aplicación");
    enterAndLeave(exitButton, QEvent::Leave);
    EXPECT_EQ(f.StatusBar1->PanelText(0), "");

    // The outcome of a command stays until the next hint.
    enterAndLeave(f.tabDiagnostic, QEvent::Enter);
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Diagnostico");
    Act("actFPGetSts")->trigger();
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Ultimo comando - Obtener estado");
    enterAndLeave(f.tabDiagnostic, QEvent::Leave);
    enterAndLeave(exitButton, QEvent::Leave);
    // The empty hints from both leaves do not wipe the command's outcome.
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Ultimo comando - Obtener estado");
    enterAndLeave(exitButton, QEvent::Enter);
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Cerrar la aplicación");
}

TEST_F(ShellSimTest, ASecondActionDuringARunningOneIsDropped)
{
    TMainForm& f = Form();
    // The emulator's work time is set so the command is still running when the 150 ms timer fires.
    sim->SetWorkTime(TWorkTime{400, 100});
    bool busyMeanwhile = false;
    bool cursorMeanwhile = false;
    // Starts true, and the other two false, so a timer that never fires fails the checks.
    bool tabsMeanwhile = true;
    QTimer::singleShot(150, &f, [&] {
        busyMeanwhile = f.ActionManager1->ActionBusy();
        cursorMeanwhile = QApplication::overrideCursor() != nullptr;
        tabsMeanwhile = f.PageControl1->isEnabled();
        // Both come while the first command runs and are dropped, so the emulator handles one
        // command only.
        Act("actFPGetSts")->trigger();
        Act("actFPSync")->trigger();
    });
    Act("actFPGetSts")->trigger();
    // Runs anything the timer left queued before the checks.
    QApplication::processEvents();
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_TRUE(cursorMeanwhile);
    EXPECT_FALSE(tabsMeanwhile);
    EXPECT_EQ(sim->Record().CommandsHandled(), 1u);
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Ultimo comando - Obtener estado");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ShellSimTest, ClosingWhileAnActionRunsWaitsForItsEnd)
{
    TMainForm& f = Form();
    sim->SetWorkTime(TWorkTime{400, 100});
    // Starts true, so a timer that never fires fails the check.
    bool closedMeanwhile = true;
    QTimer::singleShot(150, &f, [&] {
        f.close();
        closedMeanwhile = !f.isVisible();
    });
    Act("actFPGetSts")->trigger();
    EXPECT_FALSE(closedMeanwhile);
    EXPECT_EQ(sim->Record().CommandsHandled(), 1u);
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Ultimo comando - Obtener estado");
    // The close asked for meanwhile happens once the gate is released.
    for (int i = 0; i < 50 && f.isVisible(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // After at most 50 rounds of 10 ms, the close asked for during the action has happened.
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(QFile::exists(home.SettingsPath()));
}

TEST_F(ShellSimTest, SyncCancelsAnOpenTicket)
{
    TMainForm& f = Form();
    f.OpenFPPort();
    ASSERT_TRUE(f.CheckAnswer(f.FPOrvex->CmdTckOpen(false, false), false));
    ASSERT_TRUE(f.CheckAnswer(f.FPOrvex->CmdGetStatus(), false));
    // The status read after the open shows the ticket open, so the sync has something to cancel.
    ASSERT_EQ(f.FPOrvex->Document(), dctTicket);
    Act("actFPSync")->trigger();
    EXPECT_EQ(f.FPOrvex->Document(), dctNothing);
    // The first 17 characters are the "Ultimo comando - " prefix; the command named after it is
    // not checked.
    EXPECT_EQ(f.StatusBar1->PanelText(0).left(17), "Ultimo comando - ");
}

TEST_F(ShellSimTest, APortLostDuringACommandEndsTheWaitWithAnError)
{
    TMainForm& f = Form();
    f.OpenFPPort();
    // A command still running when CheckAnswer starts waiting, and the port
    // going away under it.
    sim->SetWorkTime(TWorkTime{1500, 100});
    // Out of sync mode the command returns at once and leaves the component busy, so CheckAnswer
    // has to wait.
    f.FPOrvex->SetSyncMode(false);
    ASSERT_TRUE(f.FPOrvex->CmdGetStatus());
    ASSERT_EQ(f.FPOrvex->State(), EFP_S_Busy);
    // Closes the port 100 ms into the wait, while the command is still running.
    QTimer::singleShot(100, &f, [&] { f.FPOrvex->ClosePort(); });
    EXPECT_THROW(f.CheckAnswer(true, true), EProcedureError);
    EXPECT_EQ(f.FPOrvex->State(), EFP_S_Close);
    EXPECT_FALSE(f.StatusBar1->PanelText(0).isEmpty());
    // Sync mode is set back for the rest of the shell's life.
    f.FPOrvex->SetSyncMode(true);
}

} // namespace
} // namespace kelt
