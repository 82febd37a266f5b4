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
#include "sim/printer_state.h"

namespace kelt::test {

struct TReceived {
    uint16_t code = 0;
    uint16_t extension = 0;
    std::vector<std::string> data;
    bool operator==(const TReceived&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TReceived& r)
{
    char head[32];
    std::snprintf(head, sizeof head, "%04X/%04X", r.code, r.extension);
    out << head;
    for (const std::string& field : r.data)
        out << " [" << field << "]";
    return out;
}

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
        // 15 May 2024, 10:30:00.
        Sim().Printer().SetClock([] { return std::chrono::system_clock::time_point(std::chrono::seconds(1715769000)); });
    }

    std::vector<TReceived> Received()
    {
        std::vector<TReceived> out;
        const auto frames = Sim().Record().Frames();
        for (size_t i = mark_; i < frames.size(); ++i) {
            const TFieldList& f = frames[i].fields;
            if (f.size() >= 2)
                out.push_back({Word(f[0]), Word(f[1]), std::vector<std::string>(f.begin() + 2, f.end())});
        }
        return out;
    }
    std::vector<uint16_t> ReceivedCodes()
    {
        std::vector<uint16_t> codes;
        for (const TReceived& r : Received())
            codes.push_back(r.code);
        return codes;
    }
    void Forget() { mark_ = Sim().Record().Frames().size(); }

    // Answers the next modal window (an error box) and keeps its text.
    void ExpectErrorBox(QString& text)
    {
        OnNextModal([&text](QWidget& modal) {
            if (auto* box = qobject_cast<QMessageBox*>(&modal))
                text = box->text();
        });
    }

private:
    static uint16_t Word(const std::string& field)
    {
        return field.size() == 2 ? static_cast<uint16_t>(static_cast<uint8_t>(field[0]) << 8 |
                                                          static_cast<uint8_t>(field[1]))
                                 : 0xFFFF;
    }

    size_t mark_ = 0;
};

} // namespace kelt::test
