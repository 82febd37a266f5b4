/*
 * Draws the workbench's small pictures with QPainter on 16×16 transparent pixmaps, and loads the
 * application icon from compiled-in resources. The printer-state images and several action icons
 * share one printer drawing and a badge disc in the lower right corner, drawn over it. Coordinates
 * ending in .5 put 1-pixel lines on pixel centres, so antialiasing keeps them sharp.
 * ApplicationIcon registers the resource before naming its files.
 */
#include "app/app_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

// Outside any namespace, as the resource's initializer is.
static void InitIconResource()
{
    Q_INIT_RESOURCE(kelt_icons);
}

namespace kelt {

namespace {

// The side of every drawn pixmap; all the coordinates below assume 16.
constexpr int kSize = 16;

// A small receipt printer: paper coming out of a grey body.
void DrawPrinter(QPainter& p)
{
    // The paper is a 7×6 sheet from (4.5, 1.5) down to 7.5, where the grey body starts; the two
    // grey lines stand for printed text, and the small green rectangle is a light on the body.
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 6));
    p.setPen(QColor(150, 150, 150));
    p.drawLine(QPointF(6, 3.5), QPointF(10, 3.5));
    p.drawLine(QPointF(6, 5.5), QPointF(10, 5.5));
    p.setPen(QPen(QColor(50, 50, 50), 1));
    p.setBrush(QColor(170, 175, 185));
    p.drawRoundedRect(QRectF(1.5, 7.5, 13, 6), 1.5, 1.5);
    p.setBrush(QColor(40, 160, 60));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(11, 9, 2, 1.5));
}

void DrawBadgeDisc(QPainter& p, const QColor& color)
{
    // A 7.5-pixel disc from (8, 8) to (15.5, 15.5) with a white outline to part it from the
    // printer; its centre is at 11.75, which is why badge marks are drawn around that point.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(8, 8, 7.5, 7.5));
}

QPixmap Blank()
{
    QPixmap pixmap(kSize, kSize);
    // A new QPixmap's contents are undefined, so it must be filled before drawing.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon ApplicationIcon()
{
    // The pictures live in this static library: register them before use.
    InitIconResource();
    QIcon icon;
    // Each file is added with its own size, for example ":/kelt/icons/kelt-32.png" at 32×32, so
    // QIcon can choose the closest picture for a requested size.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/kelt/icons/kelt-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap FPIcon(int index)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    DrawPrinter(p);
    // Index 0, and any value outside 1 to 6, takes the default branch and leaves the plain
    // printer.
    switch (index) {
    case 1: {  // busy: red clock
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(210, 40, 40));
        // The same disc DrawBadgeDisc draws; the two hands start at its centre and point up and
        // right.
        p.drawEllipse(QRectF(8, 8, 7.5, 7.5));
        p.setPen(QPen(Qt::white, 1.2));
        p.drawLine(QPointF(11.75, 11.75), QPointF(11.75, 9.5));
        p.drawLine(QPointF(11.75, 11.75), QPointF(13.5, 11.75));
        break;
    }
    case 2: {  // processing: yellow lightning bolt
        // The bolt reaches up to y 6.5, above the badge area, over the printer's body.
        QPolygonF bolt({{12, 6.5}, {8.5, 11.5}, {11, 11.5}, {9.5, 15.5}, {14.5, 10}, {12, 10}, {13.5, 6.5}});
        p.setPen(QPen(QColor(120, 90, 0), 0.8));
        p.setBrush(QColor(255, 210, 0));
        p.drawPolygon(bolt);
        break;
    }
    case 3: {  // error: red no-entry disc
        DrawBadgeDisc(p, QColor(210, 30, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9.5, 11, 5, 1.6));
        break;
    }
    case 4: {  // offline: crossed out
        // The cross spans almost the whole pixmap, over the printer drawn beneath.
        p.setPen(QPen(QColor(220, 20, 20), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2.5, 2.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 2.5), QPointF(2.5, 13.5));
        break;
    }
    case 5: {  // slip: blue disc with an S
        DrawBadgeDisc(p, QColor(30, 90, 210));
        QFont font = p.font();
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(8, 8, 7.5, 7.5), Qt::AlignCenter, QStringLiteral("S"));
        break;
    }
    case 6: {  // attention: yellow warning triangle
        QPolygonF triangle({{11.75, 6.5}, {15.5, 15}, {8, 15}});
        p.setPen(QPen(QColor(120, 90, 0), 0.8));
        p.setBrush(QColor(255, 205, 0));
        p.drawPolygon(triangle);
        p.setPen(QPen(Qt::black, 1.1));
        p.drawLine(QPointF(11.75, 9.5), QPointF(11.75, 12.3));
        p.drawPoint(QPointF(11.75, 13.8));
        break;
    }
    default:
        break;
    }
    return pixmap;
}

namespace {

void DrawSheet(QPainter& p, const QColor& ink)
{
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.setPen(ink);
    // y takes 4, 6, 8 and 10, so the sheet gets four lines at 4.5, 6.5, 8.5 and 10.5.
    for (int y = 4; y <= 11; y += 2)
        p.drawLine(QPointF(5.5, y + 0.5), QPointF(10.5, y + 0.5));
}

void DrawLetter(QPainter& p, const QString& letter, const QColor& color)
{
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    // The sheet's outline without lines; the text rectangle is a pixel wider and taller than the
    // sheet so the 11-pixel letter is centred on it.
    p.drawText(QRectF(3, 1, 10, 14), Qt::AlignCenter, letter);
}

} // namespace

QIcon ActionIcon(TActionIcon icon)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
    case TActionIcon::Profile:  // a person's bust
        p.setPen(QPen(QColor(30, 70, 140), 1));
        p.setBrush(QColor(90, 150, 230));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
        break;
    case TActionIcon::Printer:
        DrawPrinter(p);
        break;
    case TActionIcon::Status:  // printer with a blue "i"
        DrawPrinter(p);
        DrawBadgeDisc(p, QColor(30, 110, 200));
        p.setPen(QPen(Qt::white, 1.4));
        p.drawLine(QPointF(11.75, 11), QPointF(11.75, 14));
        p.drawPoint(QPointF(11.75, 9.6));
        break;
    case TActionIcon::Options: {  // a gear
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(100, 100, 110));
        p.translate(8, 8);
        // After translating to the centre, each tooth is drawn and then the painter turns 45°;
        // eight turns make 360°, back to the start. The body of radius 5 covers the teeth's inner
        // ends, which reach from radius 7.5 in to 3.5.
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-1.3, -7.5, 2.6, 4));
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 5, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 2, 2);
        break;
    }
    case TActionIcon::ClosePort:  // a plug with a red bar
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(2.5, 5.5, 7, 5));
        p.drawLine(QPointF(9.5, 7), QPointF(13, 7));
        p.drawLine(QPointF(9.5, 9), QPointF(13, 9));
        p.drawLine(QPointF(1, 8), QPointF(2.5, 8));
        p.setPen(QPen(QColor(210, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 13.5), QPointF(13, 2.5));
        break;
    case TActionIcon::Sync: {  // two turning arrows
        p.setPen(QPen(QColor(20, 130, 60), 1.8));
        p.setBrush(Qt::NoBrush);
        // Qt angles are in sixteenths of a degree, counted counterclockwise from three o'clock:
        // the arcs cover 30° to 180° and 210° to 360°, leaving two 30° gaps where the arrowheads
        // sit.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 130, 60));
        p.drawPolygon(QPolygonF({{12.5, 2}, {15, 6.5}, {10, 6.5}}));
        p.drawPolygon(QPolygonF({{3.5, 14}, {1, 9.5}, {6, 9.5}}));
        break;
    }
    case TActionIcon::Ticket:
        DrawSheet(p, QColor(40, 40, 40));
        break;
    case TActionIcon::NonFiscal:
        DrawSheet(p, QColor(30, 90, 210));
        break;
    case TActionIcon::XReport:
        DrawLetter(p, QStringLiteral("X"), QColor(30, 90, 210));
        break;
    case TActionIcon::ZClose:
        DrawLetter(p, QStringLiteral("Z"), QColor(200, 30, 30));
        break;
    case TActionIcon::Exit:  // a door with an arrow leaving
        p.setPen(QPen(QColor(90, 60, 30), 1));
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(QPen(QColor(200, 30, 30), 1.8));
        p.drawLine(QPointF(7, 8), QPointF(14, 8));
        p.drawLine(QPointF(11.5, 5.5), QPointF(14, 8));
        p.drawLine(QPointF(11.5, 10.5), QPointF(14, 8));
        break;
    case TActionIcon::About:
        // Only the blue disc, without a mark inside.
        DrawBadgeDisc(p, QColor(30, 110, 200));
        break;
    }
    // Painting must end before the pixmap is handed to the QIcon, so the icon gets the finished
    // picture.
    p.end();
    return QIcon(pixmap);
}

} // namespace kelt
