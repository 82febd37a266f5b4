/*
 * Draws a status bar of three side-by-side panels by hand and hands the mouse, painting and tool
 * tips over to the owner's callbacks. PanelRect lays the panels out from their widths, left to
 * right, and PanelAt, painting, tool tips and the context menu all go through it. Panel 0 draws
 * its text, cut in the middle to fit TextRect; panels 1 and 2 are painted by OnDrawPanel inside
 * their sunken frames. Each setter calls update() so the change is repainted.
 */
#include "app/status_bar.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace kelt {

TKELTStatusBar::TKELTStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    setMouseTracking(true);
    // Owner-drawn panels never fall back to their own text as a tool tip.
    panels_[1].ownerDrawn = true;
    panels_[2].ownerDrawn = true;
}

QString TKELTStatusBar::PanelText(int index) const
{
    // at() throws std::out_of_range for an index outside 0 to PanelCount - 1, as do the other
    // accessors that use it.
    return panels_.at(static_cast<size_t>(index)).text;
}

void TKELTStatusBar::SetPanelText(int index, const QString& text)
{
    panels_.at(static_cast<size_t>(index)).text = text;
    update();
}

int TKELTStatusBar::PanelWidth(int index) const
{
    return panels_.at(static_cast<size_t>(index)).width;
}

void TKELTStatusBar::SetPanelWidth(int index, int width)
{
    // Negative widths become 0, so later panels never start left of earlier ones.
    panels_.at(static_cast<size_t>(index)).width = std::max(0, width);
    update();
}

QRect TKELTStatusBar::PanelRect(int index) const
{
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += panels_[static_cast<size_t>(i)].width;
    // The last panel runs to the bar's right edge. With widths 150, 150, 150 and a bar 600 wide,
    // panel 2 starts at 300 and gets max(150, 300) = 300; a narrower bar leaves it at its set
    // width.
    const int w = index == PanelCount - 1 ? std::max(panels_[static_cast<size_t>(index)].width, width() - x)
                                          : panels_[static_cast<size_t>(index)].width;
    return QRect(x, 0, w, height());
}

int TKELTStatusBar::PanelAt(int x) const
{
    // Panels do not overlap, so the first hit is the only one; an x left of 0 or right of the last
    // panel gives -1.
    for (int i = 0; i < PanelCount; ++i)
        if (PanelRect(i).contains(x, 0))
            return i;
    return -1;
}

bool TKELTStatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int panel = PanelAt(help->pos().x());
        // The owner's hint comes first. A plain panel shows its whole text only when no hint is
        // given and the drawn text was cut.
        QString hint = panel >= 0 && OnPanelHint ? OnPanelHint(panel) : QString();
        if (hint.isEmpty() && panel >= 0 && !panels_[static_cast<size_t>(panel)].ownerDrawn &&
            ShownPanelText(panel) != PanelText(panel))
            hint = PanelText(panel);
        // With nothing to show, a tip still open from another panel is hidden.
        if (hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Passing the panel's rectangle makes Qt hide the tip once the mouse leaves that
            // panel.
            QToolTip::showText(help->globalPos(), hint, this, PanelRect(panel));
        }
        return true;
    }
    return QStatusBar::event(event);
}

// The three adjustments add up to 5 pixels on the left, 3 at the top, 3 on the right and 2 at the
// bottom, so a 150 by 22 panel gets a text area 142 by 17.
QRect TKELTStatusBar::TextRect(int index) const
{
    // Inside the sunken frame, as paintEvent draws it.
    return PanelRect(index).adjusted(1, 2, -2, -1).adjusted(2, 1, -1, -1).adjusted(2, 0, 0, 0);
}

// The width comes from TextRect, so the event handler's comparison with PanelText sees exactly
// what paintEvent draws.
QString TKELTStatusBar::ShownPanelText(int index) const
{
    // Cut in the middle: a message's end (the reason, the file's name) matters as much as its start.
    return fontMetrics().elidedText(PanelText(index), Qt::ElideMiddle, TextRect(index).width());
}

QSize TKELTStatusBar::sizeHint() const
{
    // The height is the font's height plus 8 for the frame and margins, and never less than 22.
    return QSize(QStatusBar::sizeHint().width(), std::max(22, fontMetrics().height() + 8));
}

void TKELTStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    for (int i = 0; i < PanelCount; ++i) {
        const QRect r = PanelRect(i);
        // A sunken frame like the platform's panels, two pixels apart.
        const QRect inner = r.adjusted(1, 2, -2, -1);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(inner.topLeft(), inner.topRight());
        painter.drawLine(inner.topLeft(), inner.bottomLeft());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(inner.bottomLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomRight());
        const QRect content = inner.adjusted(2, 1, -1, -1);
        // The clip and pen are saved and restored, so one panel's drawing cannot leak into the
        // next.
        painter.save();
        painter.setClipRect(content);
        painter.setPen(palette().color(QPalette::WindowText));
        if (panels_[static_cast<size_t>(i)].ownerDrawn) {
            if (OnDrawPanel)
                OnDrawPanel(painter, i, content);
        } else {
            painter.drawText(TextRect(i), Qt::AlignLeft | Qt::AlignVCenter, ShownPanelText(i));
        }
        painter.restore();
    }
}

void TKELTStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    // x is in the bar's coordinates; the owner can pass it to PanelAt.
    if (OnMouseMove)
        OnMouseMove(event->position().toPoint().x());
    QStatusBar::mouseMoveEvent(event);
}

void TKELTStatusBar::contextMenuEvent(QContextMenuEvent* event)
{
    const int panel = PanelAt(event->pos().x());
    // Outside the panels, or with no callback, the base class handles the menu.
    if (panel >= 0 && OnContextMenu)
        OnContextMenu(panel, event->globalPos());
    else
        QStatusBar::contextMenuEvent(event);
}

// The position goes out first, because OnDblClick takes no arguments and the owner learns the
// panel only from the last move.
void TKELTStatusBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(event->position().toPoint().x());
    if (OnDblClick)
        OnDblClick();
}

} // namespace kelt
