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

// The helpers that answer modal windows of a test, gone with the test: one
// whose window never came would otherwise answer the next test's, with the
// first test's variables long gone.
class THelpersOfTest : public ::testing::EmptyTestEventListener {
public:
    void Add(QObject* owner) { owners_.emplace_back(CurrentTest(), owner); }

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        std::vector<QPointer<QObject>> ending;
        for (const auto& [owner, helper] : owners_)
            if (owner == &test && helper)
                ending.push_back(helper);
        owners_.erase(std::remove_if(owners_.begin(), owners_.end(),
                                     [&test](const auto& entry) { return entry.first == &test || !entry.second; }),
                      owners_.end());
        for (const QPointer<QObject>& helper : ending)
            delete helper.data();
    }

private:
    std::vector<std::pair<const void*, QPointer<QObject>>> owners_;
};

THelpersOfTest* Helpers = nullptr;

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
    if (Helpers)
        Helpers->Add(owner);
}

void InstallModalWatch()
{
    static TModalWatch watch;
    qApp->installEventFilter(&watch);
    // The listeners list owns it.
    Helpers = new THelpersOfTest;
    ::testing::UnitTest::GetInstance()->listeners().Append(Helpers);
}

} // namespace kelt::test
