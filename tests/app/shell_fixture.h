#pragma once
// A main window in a throw-away home and working folder, and a way to answer
// the modal boxes it opens.

#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "control/custom_control.h"
#include "platform/line_device.h"
#include "platform/user_store.h"
#include "modal_watch.h"
#include "scratch_home.h"

namespace kelt::test {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldCwd = QDir::currentPath();
        QDir().mkpath(home.Path("work"));
        // The traffic log lands in the current folder.
        QDir::setCurrent(home.Path("work"));
        oldDevice = qgetenv("KELT_DEVICE_COM1");
        qputenv("KELT_DEVICE_COM1", DevicePath().toUtf8());
    }
    void TearDown() override
    {
        form.reset();
        QDir::setCurrent(oldCwd);
        qputenv("KELT_DEVICE_COM1", oldDevice);
    }

    // The line speed the workbench finds in its settings when it starts, as
    // if the technician had chosen it before.
    static void StoreHostSpeed(int bitsPerSecond)
    {
        for (int ordinal = br1200; ordinal <= br115200; ++ordinal) {
            if (BitsPerSecondFor(ordinal) != bitsPerSecond)
                continue;
            TUserStore store;
            store.Load();
            ASSERT_TRUE(store.WriteInteger(TFPCustomControl::DefaultRegistryKey, "BaudRate", ordinal) && store.Save());
            return;
        }
        FAIL() << "no such line speed: " << bitsPerSecond;
    }

    // The printer's device; none by default.
    virtual QString DevicePath() { return home.Path("no-printer"); }

    TMainForm& Form()
    {
        if (!form) {
            form = std::make_unique<TMainForm>();
            form->show();
            QApplication::processEvents();
        }
        return *form;
    }

    // Runs fn on the next modal window that opens, then closes it; returns
    // the number of windows answered so far through the counter.
    void OnNextModal(std::function<void(QWidget&)> fn)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, fn] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            timer->stop();
            timer->deleteLater();
            fn(*modal);
            modal->close();
        });
        ExpectModalWhile(timer);
        timer->start();
    }

    ScratchHome home;
    std::unique_ptr<TMainForm> form;

private:
    QString oldCwd;
    QByteArray oldDevice;
};

} // namespace kelt::test
