#include "modal_watch.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelt::test {

namespace {

const void* CurrentTest()
{
    return ::testing::UnitTest::GetInstance()->current_test_info();
}

// The tests whose announcements live, one entry each. An announcement left
// behind by an earlier test (a timer whose window never came) counts for none.
std::vector<const void*>& Announced()
{
    static std::vector<const void*> tests;
    return tests;
}

bool Expected()
{
    const void* test = CurrentTest();
    const auto& tests = Announced();
    return std::find(tests.begin(), tests.end(), test) != tests.end();
}

void Forget(const void* test)
{
    auto& tests = Announced();
    if (const auto it = std::find(tests.begin(), tests.end(), test); it != tests.end())
        tests.erase(it);
}

QString Describe(const QWidget& window)
{
    QString text = QStringLiteral("\"%1\"").arg(window.windowTitle());
    if (const auto* box = qobject_cast<const QMessageBox*>(&window)) {
        text += QStringLiteral(": ") + box->text();
        if (!box->informativeText().isEmpty())
            text += QLatin1Char('\n') + box->informativeText();
    } else {
        text += QStringLiteral(" (") + QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(" ") +
                window.objectName() + QLatin1Char(')');
    }
    return text;
}

class TModalWatch : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(object);
        if (!window->isWindow() || !window->isModal() || !CurrentTest() || Expected())
            return false;
        ADD_FAILURE() << "unexpected modal window " << Describe(*window).toStdString();
        // Once its own event loop runs: closed before, it would never end.
        QTimer::singleShot(0, window, [guard = QPointer<QWidget>(window)] {
            if (!guard)
                return;
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->done(QDialog::Rejected);
            else
                guard->close();
        });
        return false;
    }
};

class TAnnouncement : public QObject {
public:
    explicit TAnnouncement(QObject* owner) : QObject(owner), test_(CurrentTest()) { Announced().push_back(test_); }
    ~TAnnouncement() override { Forget(test_); }

private:
    const void* test_;
};

} // namespace

TModalExpected::TModalExpected() : test_(CurrentTest())
{
    Announced().push_back(test_);
}

TModalExpected::~TModalExpected()
{
    Forget(test_);
}

void ExpectModalWhile(QObject* owner)
{
    new TAnnouncement(owner);
}

void InstallModalWatch()
{
    static TModalWatch watch;
    qApp->installEventFilter(&watch);
}

} // namespace kelt::test
