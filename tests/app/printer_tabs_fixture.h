#pragma once
// The main window against the printer emulator on a pty: the emulator on COM1
// at the speed the workbench's settings give (115200 bit/s unless a test asks
// for another), pacing its line, and every other port
// mapped to a device that does not exist, so nothing else on the machine is
// ever opened. Modal boxes are answered by steps the test lines up.

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/action_manager.h"
#include "control/mirra_host_control.h"
#include "device_map.h"
#include "modal_watch.h"
#include "shell_fixture.h"
#include "sim_harness.h"

namespace kelt::test {

class PrinterTabsTest : public ShellTest {
protected:
    // Fast, so the line's time does not dominate; the timing at slow speeds is
    // tested below the widgets.
    virtual int SimBaud() const { return 115200; }

    void SetUp() override
    {
        TSimOptions options;
        options.baud = SimBaud();
        sim_ = std::make_unique<TSimHarness>(options);
        ASSERT_TRUE(sim_->Start());
        ShellTest::SetUp();
        if (SimBaud() != 1200)
            StoreHostSpeed(SimBaud());
        devices_ = std::make_unique<testing::TDeviceMapScope>(home.Path("absent").toStdString());
        devices_->Map(Com1, sim_->SlavePath());
    }
    void TearDown() override
    {
        devices_.reset();   // before the shell puts COM1 back
        ShellTest::TearDown();
        sim_.reset();
    }
    QString DevicePath() override { return QString::fromStdString(sim_->SlavePath()); }

    TSimulator& Sim() { return sim_->Sim(); }
    TFieldList LastReceivedFields() const { return sim_->LastReceivedFields(); }
    size_t FramesReceived() { return Sim().Record().Frames().size(); }
    testing::TDeviceMapScope& Devices() { return *devices_; }
    const std::string& SimPath() const { return sim_->SlavePath(); }

    QAction* Act(const char* name) { return Form().ActionManager1->Action(QString::fromLatin1(name)); }
    // Runs an action through the gate, as a click does.
    void Trigger(const char* name) { Act(name)->trigger(); }
    bool Enabled(const char* name)
    {
        Form().ActionManager1->RunUpdates();
        return Act(name)->isEnabled();
    }

    // Until it returns true, step is offered each modal window that is open,
    // every 10 ms. It may press its buttons; it does not close it.
    void WhileModal(std::function<bool(QWidget&)> step)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && step(*modal)) {
                timer->stop();
                timer->deleteLater();
            }
        });
        ExpectModalWhile(timer);
        timer->start();
    }

private:
    std::unique_ptr<TSimHarness> sim_;
    std::unique_ptr<testing::TDeviceMapScope> devices_;
};

// While it lives, the first message box that opens is read and closed; the
// test says whether it should have opened.
class TBoxCatcher {
public:
    TBoxCatcher()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer_.stop();
            shown = true;
            title = box->windowTitle();
            text = box->text();
            box->close();
        });
        timer_.start();
    }
    TBoxCatcher(const TBoxCatcher&) = delete;
    TBoxCatcher& operator=(const TBoxCatcher&) = delete;

    bool shown = false;
    QString title;
    QString text;

private:
    QTimer timer_;
    TModalExpected expected_;
};

// The fields of a frame: code and extension as their two bytes, then the fields.
inline TFieldList Wire(uint16_t code, uint16_t extension, std::initializer_list<std::string> fields = {})
{
    auto word = [](uint16_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; };
    TFieldList wire{word(code), word(extension)};
    wire.insert(wire.end(), fields.begin(), fields.end());
    return wire;
}

} // namespace kelt::test
