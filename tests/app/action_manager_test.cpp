// The action manager: hints, categories and the gate that lets one action run at a time.

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include "case_name.h"

#include "app/action_manager.h"

namespace kelt {
namespace {

// A hint as given to Add and the parts it should split into. Per the cases, the short part ends at
// the first '|' and the long part is the rest; a hint without '|' gives the whole text to both.
struct HintCase {
    const char* hint;
    const char* shortPart;
    const char* longPart;
};

// Failure messages and test names show the hint in quotes.
void PrintTo(const HintCase& c, std::ostream* os) { *os << '"' << c.hint << '"'; }

class HintSplit : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintSplit, ShortPartIsTheToolTipLongPartTheStatusText)
{
    TKELTActionManager manager;
    QAction* action = manager.Add("act", "Cat", "Cap", QString::fromUtf8(GetParam().hint), [] {});
    EXPECT_EQ(TKELTActionManager::ShortHint(QString::fromUtf8(GetParam().hint)), QString::fromUtf8(GetParam().shortPart));
    EXPECT_EQ(TKELTActionManager::LongHint(QString::fromUtf8(GetParam().hint)), QString::fromUtf8(GetParam().longPart));
    // Without a short part Qt shows the caption as the tool tip.
    EXPECT_EQ(action->toolTip(), *GetParam().shortPart ? QString::fromUtf8(GetParam().shortPart) : QStringLiteral("Cap"));
    EXPECT_EQ(action->statusTip(), QString::fromUtf8(GetParam().longPart));
}

// The cases cover an empty short part, a second '|' kept in the long part, and an empty hint.
INSTANTIATE_TEST_SUITE_P(Hints, HintSplit, ::testing::Values(
    HintCase{"Salir|Cerrar la aplicación", "Salir", "Cerrar la aplicación"},
    HintCase{"Seleccionar perfil", "Seleccionar perfil", "Seleccionar perfil"},
    HintCase{"|solo largo", "", "solo largo"},
    HintCase{"a|b|c", "a", "b|c"},
    HintCase{"", "", ""}),
    kelt::testing::NamedBy([](const HintCase& c) { return c.hint; }));

// Records each busy change and each error text, in order of arrival.
class Gate : public ::testing::Test {
protected:
    Gate()
    {
        manager.OnBusyChanged = [this](bool busy) { busyCalls.push_back(busy); };
        // The checks here run as each error arrives, so they prove the busy state and suspension
        // end before the text is shown, not only after Execute returns.
        manager.OnError = [this](const QString& text) {
            errors.append(text);
            // The window is restored before the box shows.
            EXPECT_FALSE(manager.ActionBusy());
            EXPECT_FALSE(manager.Suspended());
        };
    }

    TKELTActionManager manager;
    std::vector<bool> busyCalls;
    QStringList errors;
};

// Inside a running action, a trigger or an Execute of another action is dropped, not run later:
// after the first ends and events are processed, the second still has not run. Execute still
// returns true for it.
TEST_F(Gate, ASecondActionWhileOneRunsIsDroppedNotQueued)
{
    int secondRuns = 0;
    manager.Add("actSecond", "C", "Second", "", [&] { ++secondRuns; });
    manager.Add("actFirst", "C", "First", "", [&] {
        EXPECT_TRUE(manager.ActionBusy());
        EXPECT_TRUE(manager.Suspended());
        manager.Action("actSecond")->trigger();
        EXPECT_TRUE(manager.Execute("actSecond"));
    });
    manager.Action("actFirst")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(secondRuns, 0);
    EXPECT_FALSE(manager.ActionBusy());
    // One busy on/off pair for the running action, none for the dropped one.
    EXPECT_EQ(busyCalls, (std::vector<bool>{true, false}));

    manager.Action("actSecond")->trigger();
    EXPECT_EQ(secondRuns, 1);
}

TEST_F(Gate, AnErrorRestoresTheWindowThenShowsItsText)
{
    // Both an EKELTError and a std::runtime_error are caught; their texts reach OnError in order,
    // each run still gives its busy on/off pair, and Execute returns true for each.
    manager.Add("actFails", "C", "Fails", "", [] { throw EKELTError(QStringLiteral("Sin papel en la impresora")); });
    manager.Add("actThrowsStd", "C", "Std", "", [] { throw std::runtime_error("Error de comunicación"); });
    EXPECT_TRUE(manager.Execute("actFails"));
    EXPECT_TRUE(manager.Execute("actThrowsStd"));
    EXPECT_EQ(errors, QStringList({QStringLiteral("Sin papel en la impresora"), QStringLiteral("Error de comunicación")}));
    EXPECT_EQ(busyCalls, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(manager.ActionBusy());

    // After failures the gate is open again, so a new action runs.
    int runs = 0;
    manager.Add("actAfter", "C", "After", "", [&] { ++runs; });
    manager.Execute("actAfter");
    EXPECT_EQ(runs, 1);
}

// An action added without a handler: Execute returns false and changes no busy state, while a
// trigger goes to OnBuiltIn with the action itself.
TEST_F(Gate, AnActionWithoutHandlerRunsItsBuiltInBehaviour)
{
    int builtIn = 0;
    manager.OnBuiltIn = [&](QAction& action) {
        EXPECT_EQ(TKELTActionManager::Name(action), "FileExit1");
        ++builtIn;
    };
    QAction* exit = manager.Add("FileExit1", "&Archivo", "&Salir", "Salir|Cerrar la aplicación");
    EXPECT_FALSE(manager.Execute(exit));
    exit->trigger();
    EXPECT_EQ(builtIn, 1);
    EXPECT_TRUE(busyCalls.empty());
}

TEST_F(Gate, UpdateHandlersRunWhenIdleButNotWhileAnActionRuns)
{
    int updates = 0;
    bool enable = false;
    // The update handler counts its calls and enables the action from the current value of enable.
    QAction* watched = manager.Add("actWatched", "C", "W", "", [] {}, [&](QAction& action) {
        ++updates;
        action.setEnabled(enable);
    });
    // While an action runs, neither an explicit RunUpdates nor processing events calls any update
    // handler.
    manager.Add("actRun", "C", "R", "", [&] {
        const int before = updates;
        manager.RunUpdates();
        QApplication::processEvents();
        EXPECT_EQ(updates, before);
    });
    manager.RunUpdates();
    EXPECT_FALSE(watched->isEnabled());
    enable = true;
    // The idle hook: the event loop about to wait runs the handlers.
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    manager.RunUpdates();
    EXPECT_TRUE(watched->isEnabled());
    manager.Execute("actRun");
    EXPECT_GT(updates, 1);
}

// The category and hint are kept on the action and read back by static calls; the caption becomes
// its text. An unknown name gives nullptr, and Execute on a null action returns true.
TEST(ActionManager, KeepsCategoryCaptionAndHintByName)
{
    TKELTActionManager manager;
    manager.Add("actOptions", "Herramien&tas", "&Opciones", "Opciones|Configurar opciones", [] {});
    QAction* action = manager.Action("actOptions");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(TKELTActionManager::Category(*action), "Herramien&tas");
    EXPECT_EQ(action->text(), "&Opciones");
    EXPECT_EQ(TKELTActionManager::Hint(*action), "Opciones|Configurar opciones");
    EXPECT_EQ(manager.Action("actMissing"), nullptr);
    EXPECT_TRUE(manager.Execute(static_cast<QAction*>(nullptr)));
}

} // namespace
} // namespace kelt
