/*
 * Renders printer lines onto an image the way the printer would print them. PrintLine records the
 * markup and turns it into a printer line. RenderLine splits that line at its attribute escapes
 * and hands each run of text to DrawSegment, which draws the run at the pen and moves the pen
 * right. EndLine then moves the pen to the next line and grows the surface. The pen fields and the
 * six attribute flags are state shared by these steps: each line starts plain, each escape changes
 * the flags through SetAttributes, and ResetPreview returns everything to the first line on a
 * blank surface.
 */
#include "app/ticket_painter.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/printer_text.h"
#include "procedures/rt_format_tools.h"

namespace kelt {

namespace {

using Tools = TKELTRTFormatTools;

// Pixels from one line's bottom to the next line's bottom.
constexpr int kLinePitch = 14;
// Added to a line's bottom before drawing when the line holds double-height text, so such a line
// takes 14 + 11 = 25 pixels.
constexpr int kTallExtra = 11;
// How far above a normal segment's top a double-height segment reaches.
constexpr int kTallRise = 14;
// White space kept under the last line's bottom.
constexpr int kMarginBelow = 10;
// The right-hand strip kept clear of text that runs past the paper.
constexpr int kClearFrom = 305;

} // namespace

TTicketPainter::TTicketPainter()
{
    ResetPreview();
}

QFont TTicketPainter::DrawingFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace, QFont::NoAntialias);
    font.setFixedPitch(true);
    // With one pixel of letter spacing added, a column is seven pixels wide. 42 columns starting
    // at Left 10 end at 10 + 294 = 304, just short of the strip EndLine clears from 305.
    font.setPixelSize(10);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Seven pixels a column: the 42 columns of the paper fill the surface.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

void TTicketPainter::SetHeight(int height)
{
    // At the same height nothing happens. Otherwise the old picture is copied to the top of a new
    // white image of the new height.
    if (height == surface_.height())
        return;
    QImage grown(kWidth, height, QImage::Format_RGB32);
    grown.fill(Qt::white);
    QPainter painter(&grown);
    painter.drawImage(0, 0, surface_);
    painter.end();
    surface_ = std::move(grown);
}

void TTicketPainter::ResetPreview()
{
    Top = 10;
    Bottom = 21;
    Left = 10;
    Right = 0;
    SetAttributes(0);
    // The surface starts one line deep: Bottom 21 plus the 10-pixel margin gives 31 rows.
    surface_ = QImage(kWidth, Bottom + kMarginBelow, QImage::Format_RGB32);
    surface_.fill(Qt::white);
    lines_.clear();
}

void TTicketPainter::PrintLine(const QString& markup)
{
    // Returns before recording, so Lines() never holds an empty line.
    if (markup.isEmpty())
        return;
    lines_.append(markup);
    RenderLine(Tools().ToPrinterText(ToPrinterText(markup)));
}

void TTicketPainter::RenderLine(const std::string& line)
{
    // Checked before any drawing. One escape anywhere on the line that asks for double height
    // lowers the line's bottom once, so plain segments drawn earlier share the same bottom as the
    // tall ones.
    for (size_t i = 0; i + 1 < line.size(); ++i)
        if (line[i] == Tools::kEsc && (static_cast<uint8_t>(line[i + 1]) & Tools::fmtDoubleHeight)) {
            TallLine();
            break;
        }

    // The attribute byte that the current flags stand for, to compare with each escape's masked
    // byte.
    const auto current = [this] {
        return static_cast<uint8_t>((Emphasized ? Tools::fmtEmphasized : 0) | (Underlined ? Tools::fmtUnderlined : 0) |
                                    (DoubleWidth ? Tools::fmtDoubleWidth : 0) |
                                    (DoubleHeight ? Tools::fmtDoubleHeight : 0) |
                                    (Inverted ? Tools::fmtInverted : 0) | (Colored ? Tools::fmtColor : 0));
    };
    std::string pending;
    for (size_t i = 0; i < line.size(); ++i) {
        // An escape that is the line's last byte has no attribute byte after it, so it is kept as
        // text.
        if (line[i] == Tools::kEsc && i + 1 < line.size()) {
            // Only the six drawn attributes count; the barcode bit and bit 6 do
            // not. An attribute byte that changes nothing is not text either.
            const auto attributes = static_cast<uint8_t>(static_cast<uint8_t>(line[i + 1]) & 0x3F);
            // The text gathered so far is drawn in the old attributes before the new ones take
            // effect.
            if (attributes != current()) {
                DrawSegment(FromPrinterText(pending));
                pending.clear();
                SetAttributes(attributes);
            }
            ++i;
            continue;
        }
        // Barcode parameters and data are drawn as text: no barcode here.
        pending += line[i];
    }
    // Draws the run after the last escape, then moves the pen to the next line.
    DrawSegment(FromPrinterText(pending));
    EndLine();
}

void TTicketPainter::DrawSegment(const QString& text)
{
    if (text.isEmpty())
        return;
    QFont font = DrawingFont();
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    font.setUnderline(Underlined);
    QColor ink = Colored ? QColor(Qt::red) : QColor(Qt::black);

    // One pixel wider and taller when emphasized, to make room for the spread done below.
    QImage scratch(Emphasized ? w + 1 : w, Emphasized ? h + 1 : h, QImage::Format_RGB32);
    scratch.fill(Qt::white);
    QPainter painter(&scratch);
    // Inverted text is a block of ink with the text drawn on it in white.
    if (Inverted) {
        painter.fillRect(0, 0, w, h, ink);
        ink = Qt::white;
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.end();

    if (Emphasized) {
        // Each column of ink also inks the column to its right, from the right
        // so a pixel inked here is not spread again.
        const QRgb inked = ink.rgb();
        for (int x = w - 1; x >= 0; --x)
            for (int y = h; y >= 0; --y)
                if (scratch.pixel(x, y) == inked)
                    scratch.setPixel(x + 1, y, inked);
    }

    QPainter surface(&surface_);
    // Scaled segments stretch the scratch image. Double width makes it 2w across, and double
    // height raises its top kTallRise pixels, so its height becomes h + 14 while its bottom stays
    // at Bottom.
    if (DoubleWidth || DoubleHeight) {
        Right = Left + (DoubleWidth ? 2 * w : w);
        Top = Bottom - h - (DoubleHeight ? kTallRise : 0);
        surface.drawImage(QRect(Left, Top, Right - Left, Bottom - Top), scratch);
    } else {
        Right = Left + w;
        Top = Bottom - h;
        surface.drawImage(QPoint(Left, Top), scratch, QRect(0, 0, w, h));
    }
    // The next segment starts where this one ended.
    Left = Right;
}

void TTicketPainter::SetAttributes(uint8_t attributes)
{
    Emphasized = attributes & Tools::fmtEmphasized;
    Underlined = attributes & Tools::fmtUnderlined;
    DoubleWidth = attributes & Tools::fmtDoubleWidth;
    DoubleHeight = attributes & Tools::fmtDoubleHeight;
    Inverted = attributes & Tools::fmtInverted;
    Colored = attributes & Tools::fmtColor;
}

void TTicketPainter::EndLine()
{
    {
        QPainter painter(&surface_);
        // Whitens anything the line drew from x 305 to the surface's right edge, between the last
        // segment's Top and Bottom.
        painter.fillRect(QRect(QPoint(kClearFrom, Top), QPoint(kWidth, Bottom)), Qt::white);
    }
    // For example, from the first line's Bottom of 21, the next line has Top 24 and Bottom 35, and
    // the surface grows to 45 rows.
    Top = Bottom + 3;
    Bottom += kLinePitch;
    Left = 10;
    Right = 0;
    SetAttributes(0);
    SetHeight(Bottom + kMarginBelow);
}

void TTicketPainter::TallLine()
{
    // Grows the surface at once so the tall line's bottom fits. For example, Bottom 35 becomes 46,
    // and after EndLine it is 60, which is 25 below the line before.
    Bottom += kTallExtra;
    SetHeight(Bottom + kMarginBelow);
}

} // namespace kelt
