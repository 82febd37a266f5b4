/*
 * Shows tabs that wrap onto several rows, each drawn with the style's tab-bar control, and turns
 * clicks, keys and hover into a current tab. Each Tab keeps text, tool tip, visibility and the
 * rectangle and row from the last layout. Relayout runs Place on the widget's width and copies the
 * result into tabs_, and every change that can move a tab calls it (adding, renaming, hiding, a
 * new current tab, resizing, font or style changes). Place fills rows left to right, turns the
 * rows so the current tab's row is last and stretches rows when there are several. The height
 * follows the width through heightForWidth.
 */
#include "app/tab_rows.h"

#include <algorithm>

#include <QAccessible>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolTip>

#include "app/tab_rows_accessible.h"

namespace kelt {

TKELTTabRows::TKELTTabRows(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A function-local static: the accessibility factory is installed the first time any instance
    // is built, and never again.
    static const bool accessible = [] {
        QAccessible::installFactory(TabRowsAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
}

int TKELTTabRows::addTab(const QString& text)
{
    tabs_.append(Tab{text, {}, true, {}, -1});
    const int index = count() - 1;
    Relayout();
    // A tab added while none is current becomes current, which also emits currentChanged.
    if (current_ < 0)
        setCurrentIndex(index);
    return index;
}

QString TKELTTabRows::tabText(int index) const
{
    return ValidIndex(index) ? tabs_[index].text : QString();
}

void TKELTTabRows::setTabText(int index, const QString& text)
{
    if (!ValidIndex(index))
        return;
    tabs_[index].text = text;
    Relayout();
}

QString TKELTTabRows::tabToolTip(int index) const
{
    return ValidIndex(index) ? tabs_[index].toolTip : QString();
}

void TKELTTabRows::setTabToolTip(int index, const QString& tip)
{
    if (ValidIndex(index))
        tabs_[index].toolTip = tip;
}

bool TKELTTabRows::isTabVisible(int index) const
{
    return ValidIndex(index) && tabs_[index].visible;
}

void TKELTTabRows::setTabVisible(int index, bool visible)
{
    // An unchanged value returns early, so no needless layout is done.
    if (!ValidIndex(index) || tabs_[index].visible == visible)
        return;
    tabs_[index].visible = visible;
    Relayout();
    // Hiding the current tab passes the selection on, as a tab widget does.
    if (!visible && index == current_) {
        // The tab to the right is tried first, then the one to the left. With no visible tab left,
        // current_ stays on the hidden tab and paintEvent does not draw it.
        int next = NextVisible(index, +1);
        if (next < 0)
            next = NextVisible(index, -1);
        if (next >= 0)
            setCurrentIndex(next);
    }
}

void TKELTTabRows::setCurrentIndex(int index)
{
    // Choosing the current tab again sends no signal and no accessibility event.
    if (!ValidIndex(index) || index == current_)
        return;
    current_ = index;
    Relayout();
    // Accessibility clients are told which child is now selected.
    if (QAccessible::isActive()) {
        QAccessibleEvent selected(this, QAccessible::Selection);
        selected.setChild(index);
        QAccessible::updateAccessibility(&selected);
    }
    emit currentChanged(index);
}

QRect TKELTTabRows::tabRect(int index) const
{
    // Hidden tabs give an empty rectangle, not their stale one.
    return isTabVisible(index) ? tabs_[index].rect : QRect();
}

int TKELTTabRows::tabAt(const QPoint& pos) const
{
    for (int i = 0; i < count(); ++i)
        if (tabs_[i].visible && tabs_[i].rect.contains(pos))
            return i;
    return -1;
}

int TKELTTabRows::rowCount() const
{
    return rowCount_;
}

// Text width plus PM_TabBarTabHSpace and font height plus PM_TabBarTabVSpace, then the style adds
// its frame. TextShowMnemonic leaves a '&' unmeasured.
QSize TKELTTabRows::TabSize(int index) const
{
    // Measured as the style measures a tab bar's tab.
    QStyleOptionTab option;
    InitTabOption(option, index);
    const QFontMetrics metrics = fontMetrics();
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize text = metrics.size(Qt::TextShowMnemonic, tabs_[index].text);
    const QSize contents(text.width() + hframe, metrics.height() + vframe);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

// The tallest of all tabs, hidden ones included, so showing or hiding a tab never changes the row
// height.
int TKELTTabRows::RowHeight() const
{
    int height = 0;
    for (int i = 0; i < count(); ++i)
        height = std::max(height, TabSize(i).height());
    return height;
}

TKELTTabRows::Placement TKELTTabRows::Place(int width) const
{
    Placement placement;
    placement.rects.resize(count());
    // Hidden tabs keep row -1 and an empty rectangle.
    placement.rows.fill(-1, count());
    const int rowHeight = RowHeight();

    // Fill rows left to right; a tab wider than the whole bar gets a row of its own.
    QList<QList<int>> rows;
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        if (!tabs_[i].visible)
            continue;
        const int w = TabSize(i).width();
        // Width 200, tabs 80, 80, 80: the first two fill row 0 (x = 160) and the third starts row
        // 1. A 250-wide tab at x = 0 still goes in; the x > 0 test sends the next tab to a new
        // row.
        if (rows.isEmpty() || (x > 0 && x + w > width)) {
            rows.append(QList<int>());
            x = 0;
        }
        rows.last().append(i);
        x += w;
    }

    // The rows turn round so that the current tab's row lies next to its
    // page, as on a multi-row page control; the order of the rows is kept.
    int currentRow = static_cast<int>(rows.size()) - 1;
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].contains(current_))
            currentRow = r;
    // Rotating by currentRow + 1 puts the current row last: with rows 0, 1, 2 and the current tab
    // in row 0 the order becomes 1, 2, 0. The max keeps the modulus at 1 when there are no rows.
    std::rotate(rows.begin(), rows.begin() + (currentRow + 1) % std::max<qsizetype>(1, rows.size()), rows.end());

    // With more than one row, each row is stretched to the full width so the
    // rows read as one block of tabs.
    const bool justify = rows.size() > 1;
    for (int r = 0; r < rows.size(); ++r) {
        const QList<int>& row = rows[r];
        int natural = 0;
        for (int i : row)
            natural += TabSize(i).width();
        // A single row keeps its natural widths; a row already too wide gets no spare.
        const int spare = justify ? std::max(0, width - natural) : 0;
        int left = 0;
        for (int k = 0; k < row.size(); ++k) {
            // The spare width is spread evenly, the remainder to the first tabs.
            const int extra = spare / static_cast<int>(row.size()) + (k < spare % static_cast<int>(row.size()) ? 1 : 0);
            const int w = TabSize(row[k]).width() + extra;
            placement.rects[row[k]] = QRect(left, r * rowHeight, w, rowHeight);
            placement.rows[row[k]] = r;
            left += w;
        }
    }
    placement.rowCount = static_cast<int>(rows.size());
    // At least one row's height, even with no visible tab.
    placement.height = std::max(1, placement.rowCount) * rowHeight;
    return placement;
}

void TKELTTabRows::Relayout()
{
    const Placement placement = Place(width());
    for (int i = 0; i < count(); ++i) {
        tabs_[i].rect = placement.rects[i];
        tabs_[i].row = placement.rows[i];
    }
    // heightForWidth changes only with the row count, so the layout is told only then.
    if (placement.rowCount != rowCount_) {
        rowCount_ = placement.rowCount;
        updateGeometry();
    }
    update();
}

// Lays out anew for the given width and leaves tabs_ untouched.
int TKELTTabRows::heightForWidth(int width) const
{
    return Place(width).height;
}

QSize TKELTTabRows::sizeHint() const
{
    // All visible tabs side by side in one row.
    int total = 0;
    for (int i = 0; i < count(); ++i)
        if (tabs_[i].visible)
            total += TabSize(i).width();
    return QSize(total, RowHeight());
}

QSize TKELTTabRows::minimumSizeHint() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        if (tabs_[i].visible)
            widest = std::max(widest, TabSize(i).width());
    // The minimum width is the widest tab; the height is the one for that width or the current
    // one, whichever is wider.
    return QSize(widest, heightForWidth(std::max(widest, width())));
}

int TKELTTabRows::NextVisible(int from, int step) const
{
    // The search starts after from, so from = -1 finds the first visible tab and from = count()
    // the last; it does not wrap and gives -1 at either end.
    for (int i = from + step; i >= 0 && i < count(); i += step)
        if (tabs_[i].visible)
            return i;
    return -1;
}

void TKELTTabRows::InitTabOption(QStyleOptionTab& option, int index) const
{
    option.initFrom(this);
    // initFrom may set focus and hover for the whole widget; they are kept only for the current
    // and the hovered tab.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.shape = QTabBar::RoundedNorth;
    option.text = tabs_[index].text;
    option.rect = tabs_[index].rect;
    option.row = tabs_[index].row;
    if (index == current_) {
        option.state |= QStyle::State_Selected;
        if (hasFocus())
            option.state |= QStyle::State_HasFocus;
    }
    if (index == hovered_ && isEnabled())
        option.state |= QStyle::State_MouseOver;

    // Where the tab sits in its row, for the style's joins between tabs.
    const int row = tabs_[index].row;
    // Hidden tabs are skipped by NextVisible, and -1 (no neighbour) is never in the same row.
    auto sameRow = [&](int i) { return i >= 0 && tabs_[i].row == row; };
    const int before = NextVisible(index, -1);
    const int after = NextVisible(index, +1);
    const bool first = !sameRow(before);
    const bool last = !sameRow(after);
    // A tab with visible neighbours on both sides in its row is Middle; alone in its row it is
    // OnlyOneTab.
    option.position = first && last ? QStyleOptionTab::OnlyOneTab
                      : first       ? QStyleOptionTab::Beginning
                      : last        ? QStyleOptionTab::End
                                    : QStyleOptionTab::Middle;
    option.selectedPosition = sameRow(before) && before == current_  ? QStyleOptionTab::PreviousIsSelected
                              : sameRow(after) && after == current_ ? QStyleOptionTab::NextIsSelected
                                                                     : QStyleOptionTab::NotAdjacent;
}

// ---- Events ------------------------------------------------------------------

bool TKELTTabRows::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = tabAt(help->pos());
        // Passing the tab's rectangle makes Qt hide the tip once the mouse leaves that tab.
        if (index >= 0 && !tabs_[index].toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), tabs_[index].toolTip, this, tabs_[index].rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TKELTTabRows::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The current tab last, so its raised shape lies over its neighbours.
    for (int i = 0; i < count(); ++i) {
        // Tabs first, current tab skipped; it is drawn after the loop.
        if (!tabs_[i].visible || i == current_)
            continue;
        QStyleOptionTab option;
        InitTabOption(option, i);
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    }
    if (isTabVisible(current_)) {
        QStyleOptionTab option;
        InitTabOption(option, current_);
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    }
}

void TKELTTabRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TKELTTabRows::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored so the parent can handle them.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
}

void TKELTTabRows::mouseMoveEvent(QMouseEvent* event)
{
    const int index = tabAt(event->position().toPoint());
    // Repainting only when the hovered tab changes avoids a repaint on every move.
    if (index != hovered_) {
        hovered_ = index;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TKELTTabRows::leaveEvent(QEvent* event)
{
    // No tab stays highlighted once the mouse leaves the widget.
    hovered_ = -1;
    update();
    QWidget::leaveEvent(event);
}

void TKELTTabRows::keyPressEvent(QKeyEvent* event)
{
    int target = -1;
    switch (event->key()) {
    // At the first or last visible tab NextVisible gives -1 and the current tab stays; with no
    // current tab, Right picks the first visible one.
    case Qt::Key_Left: target = NextVisible(current_, -1); break;
    case Qt::Key_Right: target = NextVisible(current_, +1); break;
    case Qt::Key_Home: target = NextVisible(-1, +1); break;
    case Qt::Key_End: target = NextVisible(count(), -1); break;
    // Other keys go back to the parent.
    default: event->ignore(); return;
    }
    if (target >= 0)
        setCurrentIndex(target);
}

void TKELTTabRows::changeEvent(QEvent* event)
{
    // Tab sizes depend on the font and the style, so the rows must be placed again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Relayout();
    QWidget::changeEvent(event);
}

} // namespace kelt
