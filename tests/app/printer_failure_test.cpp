// A printer failure as the technician meets it: the status monitor in front
// with every box over it, an error that names the device and what to check,
// no "blocked" printer before the printer has said anything, and the main
// window that ends the program whatever is left open.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "app/action_manager.h"
#include "app/status_bar.h"
#include "control/dialogs/config_dlg.h"
#include "control/dialogs/qt_fp_dialogs.h"
#include "control/dialogs/sts_mon_dlg.h"
#include "control/icon_state.h"
#include "control/mirra_host_control.h"
#include "scoped_settings.h"
#include "shell_fixture.h"
#include "sim_harness.h"

namespace kelt {
namespace {

// The emulator on a pty at a speed of its own; a fresh workbench talks at 1200.
class PrinterFailureTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        TSimOptions options;
        options.baud = SimBaud();
        // The widgets are the point; the line's timing at this speed is tested below them.
        options.pace = false;
        sim = std::make_unique<TSimHarness>(options);
        ASSERT_TRUE(sim->Start());
        ShellTest::SetUp();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        sim->Stop();
    }
    virtual int SimBaud() const { return 1200; }
    QString DevicePath() override { return QString::fromStdString(sim->SlavePath()); }

    TStsMonDlg* Monitor() { return dynamic_cast<TQtFPDialogs&>(*Form().FPOrvex->Dialogs()).StatusMonitor(); }
    QString PrinterPanelText() { return TMainForm::IconStateText(Form().FPOrvex->GetIconState()); }

    // Runs the action; what the error box showed and what it stood over.
    struct Box {
        QString text;
        QString details;
        QWidget* owner = nullptr;
        QWindow* transientParent = nullptr;
    };
    Box TriggerExpectingABox(const char* action)
    {
        Box seen;
        OnNextModal([&](QWidget& modal) {
            if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                seen.text = box->text();
                seen.details = box->informativeText();
                seen.owner = box->parentWidget();
                seen.transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            }
        });
        Form().ActionManager1->Action(QString::fromLatin1(action))->trigger();
        return seen;
    }

    std::unique_ptr<TSimHarness> sim;
};

// The emulator listens at 9600: it never hears the workbench, as with a
// wrong speed or a missing cable.
class WrongSpeedTest : public PrinterFailureTest {
protected:
    int SimBaud() const override { return 9600; }
    testing::TTimeoutScope shortReads{300};
};

TEST_F(WrongSpeedTest, ATimeOutNamesTheDeviceAndTheCausesOverTheMonitorAndIsNoBlockedPrinter)
{
    TMainForm& f = Form();
    const Box box = TriggerExpectingABox("actFPGetSts");

    // The component's text stays the first line and the status bar's message.
    const QString message = QString::fromStdString(f.FPOrvex->GetLastErrorMsg());
    EXPECT_EQ(f.FPOrvex->LastError(), EFP_E_ReadTimeOut);
    EXPECT_EQ(box.text, message);
    EXPECT_EQ(f.StatusBar1->PanelText(0), message);
    EXPECT_TRUE(box.details.contains(DevicePath())) << box.details.toStdString();
    EXPECT_TRUE(box.details.contains("1200 bit/s")) << box.details.toStdString();
    EXPECT_TRUE(box.details.contains("Autoconfigurar IF")) << box.details.toStdString();

    // The monitor opened and the box stood over it, not over the main window.
    ASSERT_NE(Monitor(), nullptr);
    EXPECT_TRUE(Monitor()->isVisible());
    EXPECT_EQ(box.owner, Monitor());
    EXPECT_EQ(box.transientParent, Monitor()->windowHandle());

    // Nothing was ever answered: the zeros are not a blocked printer.
    EXPECT_NE(f.FPOrvex->GetIconState(), icsBlocked);
    EXPECT_TRUE(f.FPOrvex->GetIconState() == icsError || f.FPOrvex->GetIconState() == icsOffline);
    EXPECT_NE(PrinterPanelText(), "Bloqueado");
    auto* mode = Monitor()->findChild<QLabel*>("ModeValue");
    ASSERT_NE(mode, nullptr);
    EXPECT_NE(mode->text(), "Bloqueado");
}

TEST_F(PrinterFailureTest, AnAnsweredBlockedStatusShowsBlocked)
{
    TMainForm& f = Form();
    sim->Sim().SetFiscalStatus(0x0000);  // mode bits 00: blocked
    f.ActionManager1->Action("actFPGetSts")->trigger();
    EXPECT_EQ(f.FPOrvex->LastError(), EFP_Success);
    EXPECT_EQ(f.FPOrvex->GetIconState(), icsBlocked);
    EXPECT_EQ(PrinterPanelText(), "Bloqueado");
}

// The monitor's "Configurar" opens its dialog over the monitor.
TEST_F(PrinterFailureTest, TheMonitorsConfigDialogStandsOverTheMonitor)
{
    TMainForm& f = Form();
    f.actViewFPFormExecute();
    ASSERT_NE(Monitor(), nullptr);
    ASSERT_TRUE(Monitor()->isVisible());
    QWidget* owner = nullptr;
    QWindow* transientParent = nullptr;
    OnNextModal([&](QWidget& modal) {
        if (qobject_cast<TConfigDlg*>(&modal)) {
            owner = modal.parentWidget();
            transientParent = modal.windowHandle()->transientParent();
        }
    });
    Monitor()->ConfigButton()->click();
    EXPECT_EQ(owner, Monitor());
    EXPECT_EQ(transientParent, Monitor()->windowHandle());
}

TEST_F(PrinterFailureTest, ClosingTheMainWindowEndsTheProgramWithTheMonitorOpenAndSavesOnce)
{
    TMainForm& f = Form();
    f.actViewFPFormExecute();
    ASSERT_TRUE(Monitor() && Monitor()->isVisible());

    // The program's own loop: it must end by itself once the main window closes.
    QTimer::singleShot(0, &f, [&] { f.close(); });
    // Only a guard against a hang; the check is which way the loop ended.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    guard.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(Monitor()->isVisible());
    ASSERT_TRUE(QFile::exists(home.SettingsPath()));

    // A second close does not write the settings again.
    QFile::remove(home.SettingsPath());
    f.close();
    EXPECT_FALSE(QFile::exists(home.SettingsPath()));
}

} // namespace
} // namespace kelt
