#pragma once
// The tabs that run printer work against the emulator: what the emulator
// received is read back as commands, and the windows a job opens can be
// watched as they appear.

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "app/action_manager.h"
#include "control/mirra_host_control.h"
#include "printer_tabs_fixture.h"
#include "received_commands.h"
#include "sim/printer_state.h"

namespace kelt::test {

using kelt::testing::TReceived;

// Runs fn on every widget of that object name when it is shown.
class TShowWatcher : public QObject {
public:
    TShowWatcher(QString name, std::function<void(QWidget&)> fn) : name_(std::move(name)), fn_(std::move(fn))
    {
        qApp->installEventFilter(this);
    }
    ~TShowWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->objectName() == name_ && object->isWidgetType())
            fn_(*static_cast<QWidget*>(object));
        return false;
    }

private:
    QString name_;
    std::function<void(QWidget&)> fn_;
};

class PrinterWorkTest : public PrinterTabsTest {
protected:
    void SetUp() override
    {
        PrinterTabsTest::SetUp();
        received_ = std::make_unique<kelt::testing::TReceivedCommands>(Sim());
        // 15 May 2024, 10:30:00.
        Sim().Printer().SetClock([] { return std::chrono::system_clock::time_point(std::chrono::seconds(1715769000)); });
    }

    std::vector<TReceived> Received() const { return received_->Received(); }
    std::vector<uint16_t> ReceivedCodes() const { return received_->Codes(); }
    void Forget() { received_->Forget(); }

    // Answers the next modal window (an error box) and keeps its text.
    void ExpectErrorBox(QString& text)
    {
        OnNextModal([&text](QWidget& modal) {
            if (auto* box = qobject_cast<QMessageBox*>(&modal))
                text = box->text();
        });
    }

private:
    std::unique_ptr<kelt::testing::TReceivedCommands> received_;
};

} // namespace kelt::test
