#pragma once
// The main window against the printer emulator on a pty, for the tabs that
// talk to the printer, and a way to answer the modal windows they open.

#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTimer>

#include "app/action_manager.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "modal_watch.h"
#include "shell_fixture.h"
#include "sim_harness.h"

namespace kelt::test {

class TabsSimTest : public ShellTest {
protected:
    void SetUp() override
    {
        TSimOptions options;
        // Fast, so the line's time does not dominate; the timing at slow speeds
        // is tested below the widgets.
        options.baud = 115200;
        sim = std::make_unique<TSimHarness>(options);
        ASSERT_TRUE(sim->Start());
        ShellTest::SetUp();
        StoreHostSpeed(options.baud);
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        sim->Stop();
    }
    QString DevicePath() override { return QString::fromStdString(sim->SlavePath()); }

    TSimulator& Sim() { return sim->Sim(); }
    size_t Commands() { return Sim().Record().CommandsHandled(); }
    QAction* Act(const char* name) { return Form().ActionManager1->Action(QString::fromLatin1(name)); }
    TKELTProfile& Profile() { return Form().Settings->CurrentProfile(); }

    void Show(QWidget* page)
    {
        Form().PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
    }

    // Runs fn once on the modal window of that object name as soon as it is
    // the active one; fn answers it (it may open further modal windows).
    void WhenModal(const QString& name, std::function<void(QWidget&)> fn)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, name, fn] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != name)
                return;
            timer->stop();
            timer->deleteLater();
            fn(*modal);
        });
        ExpectModalWhile(timer);
        timer->start();
    }

    // The standard button of a message box or button box.
    static void Press(QWidget& modal, QDialogButtonBox::StandardButton which)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            box->button(static_cast<QMessageBox::StandardButton>(which))->click();
            return;
        }
        if (auto* buttons = modal.findChild<QDialogButtonBox*>())
            buttons->button(which)->click();
    }

    // The text of the error box that ends a failed action.
    void ExpectErrorBox(QString* text)
    {
        WhenModal(QStringLiteral("ErrorBox"), [text](QWidget& box) {
            *text = static_cast<QMessageBox&>(box).text();
            static_cast<QMessageBox&>(box).accept();
        });
    }

    std::unique_ptr<TSimHarness> sim;
};

} // namespace kelt::test
