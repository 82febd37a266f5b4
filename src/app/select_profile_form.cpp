/*
 * Shows a frameless modal list of profile names, sized to how many there are and placed above the
 * main window's status bar, and on acceptance makes the chosen profile current. Execute drives the
 * whole path: Prepare sizes, positions and fills the list with nothing selected, exec runs the
 * modal loop, and the row from SelectedIndex goes to the settings' SelectProfile. Keys and double
 * clicks reach the dialog through the event filter installed on the list and on its viewport:
 * Escape rejects, Enter accepts only with a row selected, and a double click accepts.
 */
#include "app/select_profile_form.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/settings.h"
#include "app/single_choice_list.h"

namespace kelt {

TSelProfileForm::TSelProfileForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ListBox1(new TSingleChoiceList(this))
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox1);
    // Key presses arrive at the list itself, but mouse events arrive at its viewport, so both need
    // the filter.
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
}

int TSelProfileForm::PopupHeight(int profileCount)
{
    // Examples: 2 profiles give 30, raised to 50; 6 give 90; 20 give 300, cut to 150. Zero
    // profiles also give 50.
    return std::clamp(15 * profileCount, 50, 150);
}

QPoint TSelProfileForm::PopupTopLeft(const QRect& mainWindow, int statusBarHeight, int firstPanelWidth,
                                     int popupHeight)
{
    // Example: a main window with top 200 and height 600, a 20-pixel status bar, an 80-pixel first
    // panel and a 90-pixel popup give y = 200 + 600 - 20 - 90 - 1 = 689 and x = left + 86.
    return {mainWindow.left() + firstPanelWidth + 6,
            mainWindow.top() + mainWindow.height() - statusBarHeight - popupHeight - 1};
}

void TSelProfileForm::Prepare(const QStringList& names, const QRect& mainWindow, int statusBarHeight,
                              int firstPanelWidth)
{
    const int height = PopupHeight(static_cast<int>(names.size()));
    setFixedSize(Width, height);
    move(PopupTopLeft(mainWindow, statusBarHeight, firstPanelWidth, height));
    ListBox1->clear();
    ListBox1->addItems(names);
    // With no current row, Enter does nothing until the user picks an entry.
    ListBox1->clearSelection();
    ListBox1->setCurrentRow(-1);
    ListBox1->setFocus();
}

int TSelProfileForm::SelectedIndex() const
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ListBox1->row(selected.first());
}

int TSelProfileForm::Execute(TKELTSettings& settings, const QRect& mainWindow, int statusBarHeight,
                             int firstPanelWidth)
{
    Prepare(settings.ProfileNames(), mainWindow, statusBarHeight, firstPanelWidth);
    const int result = exec();
    // Accepted with no selection passes -1, which SelectProfile turns into the default profile; on
    // rejection the current profile stays as it was.
    if (result == QDialog::Accepted)
        settings.SelectProfile(SelectedIndex());
    return result;
}

void TSelProfileForm::ListBox1DblClick()
{
    accept();
}

bool TSelProfileForm::ListBox1KeyPress(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is consumed even with nothing selected, so the dialog's own Enter handling never
        // closes it.
        if (SelectedIndex() >= 0)
            accept();
        return true;
    default:
        return false;
    }
}

bool TSelProfileForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1 && event->type() == QEvent::KeyPress)
        return ListBox1KeyPress(static_cast<QKeyEvent*>(event));
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The first press of the double click has already selected the entry.
        ListBox1DblClick();
        // Returning false lets the list process the double click as well.
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kelt
