#pragma once
// A press of the left mouse button as a user gives it: on a shown, active
// window, through the application's focus handling, so a click that moves
// the focus moves it here as it does on the desktop. Header only; the test
// program links Qt Test.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelt::test {

// Brings the window of target up and makes it the active one; false (and a
// failure recorded) when the platform would not activate it in time.
inline bool ActivateWindowOf(QWidget* target)
{
    QWidget* window = target->window();
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 5000)) {
        ADD_FAILURE() << "the window " << window->objectName().toStdString() << " never became active";
        return false;
    }
    return true;
}

// Clicks target at its centre, or at the point given in its own coordinates.
inline void UserClick(QWidget* target, QPoint at = QPoint(-1, -1))
{
    if (!ActivateWindowOf(target))
        return;
    if (!target->isVisible() || !target->isEnabled()) {
        ADD_FAILURE() << target->objectName().toStdString() << " cannot be clicked: "
                      << (target->isVisible() ? "disabled" : "not shown");
        return;
    }
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at == QPoint(-1, -1) ? target->rect().center() : at);
    QApplication::processEvents();
}

} // namespace kelt::test
