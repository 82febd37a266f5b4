/*
 * Paints the printer icons with QPainter rather than loading images: one printer outline on a
 * 32-unit grid, greyed for the Off state, plus a small badge in the lower-right corner for most
 * other states, scaled to 32 or 16 pixels. IconStateImage maps a numeric icon state to one of
 * these pictures through a table, and IconStatePixmap renders the result at 16 pixels.
 */
#include "printer_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <iterator>

namespace kelt {

namespace {

// Drawn on a 32-unit grid and scaled, so both sizes share one outline.
void DrawPrinter(QPainter& p, bool dark)
{
    // dark selects greys for the body, its highlight and the paper; otherwise the body is blue and
    // the paper white.
    const QColor body = dark ? QColor(120, 120, 120) : QColor(70, 96, 140);
    const QColor bodyLight = dark ? QColor(160, 160, 160) : QColor(118, 146, 190);
    const QColor paper = dark ? QColor(210, 210, 210) : QColor(255, 255, 255);

    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(paper);
    p.drawRect(QRectF(9, 2, 14, 12));  // paper coming out of the top
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Four ruled lines, at y 5, 7.5, 10 and 12.5; the loop stops before 13.
    for (double y = 5; y < 13; y += 2.5)
        p.drawLine(QPointF(11.5, y), QPointF(20.5, y));

    // A vertical gradient running from y 11 (light) to 27 (dark).
    QLinearGradient shade(0, 11, 0, 27);
    shade.setColorAt(0, bodyLight);
    shade.setColorAt(1, body);
    p.setPen(QPen(QColor(30, 30, 40), 1.2));
    p.setBrush(shade);
    // Drawn after the paper so the body hides the paper's lower edge from y 11 to 14.
    p.drawRoundedRect(QRectF(3, 11, 26, 14), 3, 3);
    p.setBrush(QColor(30, 30, 40));
    p.drawRect(QRectF(8, 19.5, 16, 2));  // the tear-off slot
    p.setBrush(dark ? QColor(90, 90, 90) : QColor(80, 200, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(24.5, 15), 1.5, 1.5);  // power light
}

void DrawBadge(QPainter& p, TPrinterImage image)
{
    // The badge fills the lower-right quarter, from 16 to 31 on each axis, centred at (23.5,
    // 23.5).
    const QRectF badge(16, 16, 15, 15);
    switch (image) {
    // Normal and Off get no badge; Render marks Off with a stroke instead.
    case TPrinterImage::Normal:
    case TPrinterImage::Off:
        break;
    case TPrinterImage::Busy: {
        p.setPen(QPen(QColor(90, 60, 0), 1.3));
        p.setBrush(QColor(250, 190, 40));
        p.drawEllipse(badge);
        p.setPen(QPen(QColor(60, 40, 0), 1.8, Qt::SolidLine, Qt::RoundCap));
        // Clock hands, 5 units up and 4 units right from the centre.
        p.drawLine(badge.center(), badge.center() + QPointF(0, -5));
        p.drawLine(badge.center(), badge.center() + QPointF(4, 0));
        break;
    }
    case TPrinterImage::Comm: {
        p.setPen(QPen(QColor(0, 90, 20), 1.3));
        p.setBrush(QColor(70, 200, 90));
        p.drawEllipse(badge);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = badge.center();
        // An upper arrow pointing right and a lower one pointing left, each made of a shaft and
        // one slanted stroke at its head.
        p.drawLine(c + QPointF(-4, -2), c + QPointF(4, -2));
        p.drawLine(c + QPointF(4, -2), c + QPointF(1.5, -4.5));
        p.drawLine(c + QPointF(4, 2), c + QPointF(-4, 2));
        p.drawLine(c + QPointF(-4, 2), c + QPointF(-1.5, 4.5));
        break;
    }
    case TPrinterImage::Err: {
        p.setPen(QPen(QColor(110, 0, 0), 1.3));
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(badge);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = badge.center();
        p.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
        p.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
        break;
    }
    case TPrinterImage::Slip: {
        p.setPen(QPen(QColor(90, 80, 20), 1.2));
        p.setBrush(QColor(255, 240, 150));
        // The slip overlaps the printer body; its four ruled lines sit at y 20.5, 23, 25.5 and 28.
        p.drawRect(QRectF(13, 17, 17, 13));  // a slip sheet in front of the printer
        p.setPen(QPen(QColor(150, 130, 60), 1));
        for (double y = 20.5; y < 29; y += 2.5)
            p.drawLine(QPointF(15.5, y), QPointF(27.5, y));
        break;
    }
    case TPrinterImage::Warn: {
        QPolygonF triangle;
        // The apex is at (23.5, 15) and the base runs along y 30.5; the exclamation mark is a
        // stroke with a dot below it.
        triangle << QPointF(23.5, 15) << QPointF(31, 30.5) << QPointF(16, 30.5);
        p.setPen(QPen(QColor(90, 70, 0), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(255, 210, 0));
        p.drawPolygon(triangle);
        p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(23.5, 20.5), QPointF(23.5, 25.5));
        p.drawPoint(QPointF(23.5, 28.3));
        break;
    }
    }
}

QPixmap Render(int size, TPrinterImage image)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // One grid unit becomes size/32 pixels, which is 1 at 32 and 0.5 at 16, so line widths scale
    // too.
    p.scale(size / 32.0, size / 32.0);
    DrawPrinter(p, image == TPrinterImage::Off);
    DrawBadge(p, image);
    // Drawn last so the stroke crosses everything, from the lower left to the upper right.
    if (image == TPrinterImage::Off) {
        p.setPen(QPen(QColor(60, 60, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 29), QPointF(29, 4));  // struck through: no link
    }
    return pixmap;
}

// The picture for each icon state, in the order of the states.
constexpr TPrinterImage kStateImages[] = {
    TPrinterImage::Normal,  // Normal
    TPrinterImage::Busy,    // Busy
    TPrinterImage::Comm,    // In Process
    TPrinterImage::Off,     // Offline
    TPrinterImage::Err,     // Error
    TPrinterImage::Warn,    // Warning
    TPrinterImage::Slip,    // Slip
    TPrinterImage::Normal,  // Training
    TPrinterImage::Normal,  // Tech Mode
    TPrinterImage::Warn,    // Blocked
    TPrinterImage::Err,     // Fiscal Mem.
    TPrinterImage::Err,     // No paper
};

} // namespace

// The plain picture is the only one offered at 32 pixels.
QPixmap PrinterImage32() { return Render(32, TPrinterImage::Normal); }

QPixmap PrinterImage16(TPrinterImage image) { return Render(16, image); }

TPrinterImage IconStateImage(int state)
{
    // A state outside the table's twelve entries falls back to the plain printer.
    if (state < 0 || state >= static_cast<int>(std::size(kStateImages)))
        return TPrinterImage::Normal;
    return kStateImages[state];
}

QPixmap IconStatePixmap(int state) { return PrinterImage16(IconStateImage(state)); }

} // namespace kelt
