// The drawing of printer lines: measured on the drawn image.

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include "app/ticket_painter.h"

namespace kelt {
namespace {

// Rows and columns that hold ink (anything not white) inside a box.
struct Ink {
    // -1 marks no ink; all four fields are set on the first inked pixel, so Any checks top alone.
    // Height and Width count both ends, so one inked pixel measures 1.
    int top = -1, bottom = -1, left = -1, right = -1;
    bool Any() const { return top >= 0; }
    int Height() const { return bottom - top + 1; }
    int Width() const { return right - left + 1; }
};

Ink InkIn(const QImage& image, QRect box)
{
    Ink ink;
    // Clipping first keeps the scan on real pixels when a box runs off the surface; any non-white
    // pixel, anti-aliasing included, counts as ink.
    box = box.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (ink.top < 0 || y < ink.top) ink.top = y;
                if (y > ink.bottom) ink.bottom = y;
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
            }
    return ink;
}

// The ink of the line whose pen bottom is at bottom (a plain line's cell).
Ink LineInk(const QImage& image, int bottom, int height = 14)
{
    // The band covers the height rows just above bottom: for bottom 21 that is rows 7 to 20.
    return InkIn(image, QRect(0, bottom - height, TTicketPainter::kWidth, height));
}

class TicketPainter : public ::testing::Test {
protected:
    TTicketPainter painter;
    // The pen starts at x 10 and each column advances by the measured width of X, 7, so column 2
    // begins at 24.
    int Column(int n) const { return 10 + n * charWidth; }
    const int charWidth = QFontMetrics(TTicketPainter::DrawingFont()).horizontalAdvance(QStringLiteral("X"));
};

TEST_F(TicketPainter, DrawsWithTheFixedPitchFontOfTheSetupAtSevenPixelsAColumn)
{
    EXPECT_EQ(QFontInfo(TTicketPainter::DrawingFont()).family(), "DejaVu Sans Mono");
    EXPECT_TRUE(QFontInfo(TTicketPainter::DrawingFont()).fixedPitch());
    EXPECT_EQ(charWidth, 7);
    EXPECT_EQ(painter.Surface().width(), 310);
    EXPECT_EQ(painter.Surface().height(), 31);
}

TEST_F(TicketPainter, LinesAreFourteenPixelsApart)
{
    painter.PrintLine("XXXX");
    painter.PrintLine("XXXX");
    const Ink first = LineInk(painter.Surface(), 21);
    const Ink second = LineInk(painter.Surface(), 35);
    ASSERT_TRUE(first.Any() && second.Any());
    EXPECT_EQ(second.top - first.top, 14);
    EXPECT_EQ(second.bottom - first.bottom, 14);
    // The pen starts ten pixels in.
    EXPECT_GE(first.left, 10);
    EXPECT_LT(first.left, Column(1));
    // Bottom is where the next line's pen bottom goes and the surface is 10 pixels taller: 21 plus
    // 10 gives 31 when empty, 49 plus 10 gives 59 after two lines.
    EXPECT_EQ(painter.Surface().height(), 21 + 2 * 14 + 10);
    // An empty line takes no room.
    painter.PrintLine("");
    EXPECT_EQ(painter.Bottom, 21 + 2 * 14);
}

TEST_F(TicketPainter, ADoubleHeightLineTakesTwentyFivePixels)
{
    TTicketPainter plain;
    plain.PrintLine("XXXX");
    plain.PrintLine("XXXX");
    painter.PrintLine("XX^hXX");
    painter.PrintLine("XXXX");
    EXPECT_EQ(painter.Bottom, 21 + 25 + 14);
    const Ink after = LineInk(painter.Surface(), 21 + 25 + 14 - 14);
    const Ink plainAfter = LineInk(plain.Surface(), 35);
    // A plain line after the double-height one lands 11 pixels lower than after a plain one, 25
    // minus 14.
    EXPECT_EQ(after.top - plainAfter.top, 11);

    // Inverted cells show the segments' boxes: the tall one stands 14 pixels
    // higher on the same bottom.
    TTicketPainter boxes;
    boxes.PrintLine("^iAB^hCD");
    const QImage& image = boxes.Surface();
    // A one-pixel-wide strip just inside each inverted cell, so its inked rows are the cell
    // background's full height.
    const Ink low = InkIn(image, QRect(Column(0) + 1, 0, 1, image.height()));
    const Ink tall = InkIn(image, QRect(Column(2) + 1, 0, 1, image.height()));
    EXPECT_EQ(low.bottom, tall.bottom);
    EXPECT_EQ(tall.Height() - low.Height(), 14);
    // The expectations put the cell's lowest row at 31, 11 below the plain pen bottom of 21.
    EXPECT_EQ(low.bottom, 21 + 11 - 1);
}

TEST_F(TicketPainter, EmphasizedTextIsOnePixelWiderAndEndsWhereItsCodeSays)
{
    painter.PrintLine("l");
    painter.PrintLine("^el");
    const Ink plain = LineInk(painter.Surface(), 21);
    const Ink bold = LineInk(painter.Surface(), 35);
    EXPECT_EQ(bold.left, plain.left);
    EXPECT_EQ(bold.Width(), plain.Width() + 1);

    // ^eAB^EC: A and B emphasized, C as plain as in ABC.
    TTicketPainter mixed;
    mixed.PrintLine("ABC");
    mixed.PrintLine("^eAB^EC");
    const QImage& image = mixed.Surface();
    const auto region = [&](int line, int from, int to) {
        return image.copy(QRect(Column(from), 21 + 14 * line - 14, Column(to) - Column(from), 14));
    };
    // After ^E, C matches the plain C pixel for pixel, while the emphasized A and B differ.
    EXPECT_EQ(region(0, 2, 3), region(1, 2, 3));
    EXPECT_NE(region(0, 0, 2), region(1, 0, 2));
}

TEST_F(TicketPainter, ColourAndInvertedIsWhiteOnRed)
{
    struct Case {
        const char* markup;
        QRgb ground;   // the cell's colour
        QRgb text;
    };
    for (const Case& c : {Case{"^c^iAB", qRgb(255, 0, 0), qRgb(255, 255, 255)},
                          Case{"^iAB", qRgb(0, 0, 0), qRgb(255, 255, 255)},
                          Case{"^cAB", qRgb(255, 255, 255), qRgb(255, 0, 0)}}) {
        TTicketPainter p;
        p.PrintLine(c.markup);
        const QImage cell = p.Surface().copy(QRect(Column(0), 21 - 11, 2 * charWidth, 11));
        int ground = 0, text = 0, other = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x) {
                // Alpha is masked off; a zero count of other pixels means every pixel is exactly
                // the ground or the text colour.
                const QRgb pixel = cell.pixel(x, y) & 0xFFFFFF;
                pixel == (c.ground & 0xFFFFFF) ? ++ground : pixel == (c.text & 0xFFFFFF) ? ++text : ++other;
            }
        EXPECT_GT(ground, text) << c.markup;
        EXPECT_GT(text, 0) << c.markup;
        EXPECT_EQ(other, 0) << c.markup;
    }
}

TEST_F(TicketPainter, DoubleWidthTakesTwoColumnsAndNothingPassesTheRightEdge)
{
    painter.PrintLine("^wAB^WC");
    painter.PrintLine(QString(60, QLatin1Char('M')));
    const Ink wide = LineInk(painter.Surface(), 21);
    // A and B at double width fill columns 0 to 3, so C's ink ends in column 4, x 38 to 44.
    EXPECT_GE(wide.right, Column(4));
    EXPECT_LT(wide.right, Column(5));
    // Sixty M would need 430 pixels; the last five columns stay blank while the M line still
    // reaches the ten just before them.
    EXPECT_FALSE(InkIn(painter.Surface(), QRect(305, 0, 5, painter.Surface().height())).Any());
    EXPECT_TRUE(InkIn(painter.Surface(), QRect(295, 21, 10, 14)).Any());
}

} // namespace
} // namespace kelt
