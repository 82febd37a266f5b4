#pragma once
// A Mirra host control with the Qt dialogs installed, reaching the printer
// emulator over a pty, its settings in a temporary folder.

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTimer>

#include <gtest/gtest.h>

#include "modal_watch.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "file_text.h"
#include "control/dialogs/config_dlg.h"
#include "control/dialogs/qt_fp_dialogs.h"
#include "control/status_rows.h"
#include "control/dialogs/sts_mon_dlg.h"
#include "control/mirra_host_control.h"
#include "scoped_settings.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {

// Handles the control's messages and Qt's events together, as the workbench's
// pump does, so the monitor's blink runs during a sync-mode wait.
inline void QtPump(TFPCustomControl& control)
{
    control.Window()->DispatchOne(std::chrono::milliseconds(2));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Whether a status row is marked with this tone, read back from its colours.
inline bool HasTone(const QLabel* label, TRowTone tone)
{
    const QPalette& colours = label->palette();
    const QColor background = colours.color(QPalette::Window);
    const QColor text = colours.color(QPalette::WindowText);
    switch (tone) {
    case TRowTone::Alarm:
        return label->autoFillBackground() && background == QColor(255, 0, 0);
    case TRowTone::Caution:
        return label->autoFillBackground() && background == QColor(255, 255, 0);
    case TRowTone::Lit:
        return !label->autoFillBackground() && text == QColor(Qt::black);
    case TRowTone::Dimmed:
        return !label->autoFillBackground() && text == QColor(192, 192, 192);
    case TRowTone::Plain:
        return !label->autoFillBackground() && text != QColor(192, 192, 192);
    }
    return false;
}

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.Path().empty());
        ASSERT_TRUE(sim_.Start());
        control_ = MakeControl();
        dialogs_ = &InstallQtDialogs(*control_, mainForm_);
    }
    void TearDown() override
    {
        control_.reset();
        sim_.Stop();
    }

    std::unique_ptr<TFPMirraHostControl> MakeControl()
    {
        auto control = std::make_unique<TFPMirraHostControl>(RegistryPath());
        control->Port().SetDeviceResolver([path = sim_.SlavePath()](TCommPort) { return path; });
        control->SetBaudRate(br9600);
        control->SetProtocolType(protocol_Extended);
        control->SetSyncMode(true);
        control->SetMessagePump([c = control.get()] { QtPump(*c); });
        return control;
    }

    std::string RegistryPath() const { return dir_.File("registry.ini"); }
    TFPMirraHostControl& Control() { return *control_; }
    TQtFPDialogs& Dialogs() { return *dialogs_; }
    TSimulator& Sim() { return sim_.Sim(); }

    // The monitor, created hidden if it was not there yet.
    TStsMonDlg& Monitor()
    {
        Control().GetIconState();
        return *Dialogs().StatusMonitor();
    }
    QLabel* Cell(const char* name)
    {
        QLabel* label = Monitor().findChild<QLabel*>(name);
        EXPECT_NE(label, nullptr) << name;
        return label;
    }
    QString Text(const char* name)
    {
        QLabel* label = Cell(name);
        return label ? label->text() : QString();
    }

    // Opens the port and asks for the status, in sync mode.
    void GetStatus()
    {
        if (Control().State() == EFP_S_Close) {
            ASSERT_TRUE(Control().OpenPort());
        }
        ASSERT_TRUE(Control().CmdGetStatus());
    }

    QWidget* mainForm_ = nullptr;

private:
    TTempDir dir_;
    TSimHarness sim_;
    std::unique_ptr<TFPMirraHostControl> control_;
    TQtFPDialogs* dialogs_ = nullptr;
};

// Runs act on the configuration dialog once its modal loop has started; a
// dialog left open is cancelled so a failing test cannot hang.
inline bool RunConfig(TFPCustomControl& control, TQtFPDialogs& dialogs,
                      const std::function<void(TConfigDlg&)>& act, bool* shown = nullptr)
{
    bool seen = false;
    const test::TModalExpected expected;
    QTimer::singleShot(0, [&] {
        TConfigDlg* dialog = dialogs.ConfigDialog();
        if (!dialog || !dialog->isVisible())
            return;
        seen = true;
        act(*dialog);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (TConfigDlg* dialog = dialogs.ConfigDialog(); dialog && dialog->isVisible())
            dialog->reject();
    });
    guard.start(5000);
    const bool result = control.OpenConfigDialog();
    // The first timer is spent either way; it must have run before seen is read.
    QCoreApplication::processEvents();
    if (shown)
        *shown = seen;
    return result;
}

} // namespace kelt::testing
