#include "app/page_control.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include "app/tab_rows.h"

namespace kelt {

namespace {

// A page taller or wider than the window scrolls instead of pushing the
// window past a small screen.
QScrollArea* Scroller(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setObjectName(page->objectName() + QStringLiteral("Scroller"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // A click on a button that takes no focus passes the focus on to the
    // first parent that takes it; were that the scroller, the line edit the
    // format buttons act on would lose its caret and selection to it.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(page);
    return area;
}

} // namespace

TKELTPageControl::TKELTPageControl(QWidget* parent)
    : QWidget(parent), bar_(new TKELTTabRows(this)), stack_(new QStackedWidget(this))
{
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(bar_);
    bar_->setObjectName(QStringLiteral("PageControl1Tabs"));
    connect(bar_, &TKELTTabRows::currentChanged, this, [this](int index) { ShowCurrent(index); });
    connect(bar_, &TKELTTabRows::currentChanged, this, &TKELTPageControl::currentChanged);
}

int TKELTPageControl::addTab(QWidget* page, const QString& text)
{
    stack_->addWidget(Scroller(page));
    const int index = bar_->addTab(text);
    Arrange();
    return index;
}

int TKELTPageControl::count() const
{
    return bar_->count();
}

QWidget* TKELTPageControl::widget(int index) const
{
    const auto* area = qobject_cast<QScrollArea*>(stack_->widget(index));
    return area ? area->widget() : nullptr;
}

int TKELTPageControl::indexOf(const QWidget* page) const
{
    for (int i = 0; i < stack_->count(); ++i)
        if (page && widget(i) == page)
            return i;
    return -1;
}

QString TKELTPageControl::tabText(int index) const
{
    return bar_->tabText(index);
}

void TKELTPageControl::setTabText(int index, const QString& text)
{
    bar_->setTabText(index, text);
}

QString TKELTPageControl::tabToolTip(int index) const
{
    return bar_->tabToolTip(index);
}

void TKELTPageControl::setTabToolTip(int index, const QString& tip)
{
    bar_->setTabToolTip(index, tip);
}

bool TKELTPageControl::isTabVisible(int index) const
{
    return bar_->isTabVisible(index);
}

void TKELTPageControl::setTabVisible(int index, bool visible)
{
    bar_->setTabVisible(index, visible);
}

int TKELTPageControl::currentIndex() const
{
    return bar_->currentIndex();
}

void TKELTPageControl::setCurrentIndex(int index)
{
    bar_->setCurrentIndex(index);
}

QWidget* TKELTPageControl::currentWidget() const
{
    return widget(currentIndex());
}

void TKELTPageControl::setCurrentWidget(QWidget* page)
{
    setCurrentIndex(indexOf(page));
}

void TKELTPageControl::ShowCurrent(int index)
{
    stack_->setCurrentIndex(index);
}

// ---- Geometry ----------------------------------------------------------------

int TKELTPageControl::Overlap() const
{
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    return style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, &option, this);
}

int TKELTPageControl::PaneMargin() const
{
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 2;
}

QRect TKELTPageControl::PaneRect() const
{
    const int top = std::max(0, bar_->height() - Overlap());
    return QRect(0, top, width(), height() - top);
}

void TKELTPageControl::Arrange()
{
    const int barHeight = bar_->heightForWidth(width());
    bar_->setGeometry(0, 0, width(), barHeight);
    const int margin = PaneMargin();
    stack_->setGeometry(PaneRect().adjusted(margin, margin, -margin, -margin));
    update();
}

QSize TKELTPageControl::PagesSizeHint() const
{
    // The scrollers cap their hints; the window would rather show each page whole.
    QSize pages(0, 0);
    for (int i = 0; i < stack_->count(); ++i)
        if (const QWidget* page = widget(i))
            pages = pages.expandedTo(page->sizeHint()).expandedTo(page->minimumSizeHint());
    return pages;
}

QSize TKELTPageControl::sizeHint() const
{
    const int margin = 2 * PaneMargin();
    const QSize pages = PagesSizeHint();
    const int w = std::max(pages.width() + margin, bar_->minimumSizeHint().width());
    return QSize(w, bar_->heightForWidth(w) - Overlap() + pages.height() + margin);
}

QSize TKELTPageControl::minimumSizeHint() const
{
    // The tab rows as they wrap at the present width, so the window never
    // grows shorter than its tabs need; the pages scroll.
    const int margin = 2 * PaneMargin();
    const QSize pages = stack_->minimumSizeHint();
    const int w = std::max(pages.width() + margin, bar_->minimumSizeHint().width());
    return QSize(w, bar_->heightForWidth(std::max(w, width())) - Overlap() + pages.height() + margin);
}

// ---- Events ------------------------------------------------------------------

bool TKELTPageControl::event(QEvent* event)
{
    // The bar wraps into more rows as the window narrows: the window learns
    // its new minimum height.
    if (event->type() == QEvent::LayoutRequest) {
        Arrange();
        updateGeometry();
    }
    return QWidget::event(event);
}

void TKELTPageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = PaneRect();
    option.shape = QTabBar::RoundedNorth;
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    option.tabBarSize = QSize(0, bar_->height());
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

void TKELTPageControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int before = bar_->height();
    Arrange();
    if (bar_->height() != before)
        updateGeometry();
}

void TKELTPageControl::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab and Ctrl+PgDn step through the shown pages from anywhere inside.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    int step = 0;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown))
        step = +1;
    else if (ctrl && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp))
        step = -1;
    if (step == 0 || count() == 0) {
        event->ignore();
        return;
    }
    int index = currentIndex();
    for (int tries = 0; tries < count(); ++tries) {
        index = (index + step + count()) % count();
        if (isTabVisible(index)) {
            setCurrentIndex(index);
            return;
        }
    }
}

} // namespace kelt
