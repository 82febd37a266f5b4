#pragma once
// Draws printer lines one under the other as the printer would print them:
// a pen that moves along each line, segments of text in the attributes in
// effect (emphasized, underlined, double width, double height, inverted,
// colour), 14 pixels from one line to the next and 25 after a line with
// double-height text, on a white surface 310 pixels wide that grows down.
// A fixed-pitch font without antialiasing, so every machine draws the same.

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

namespace kelt {

class TTicketPainter {
public:
    static constexpr int kWidth = 310;

    TTicketPainter();

    // The font the lines are drawn with (and the rulers beside them).
    static QFont DrawingFont();

    void ResetPreview();
    // A markup line; an empty one draws nothing and takes no room.
    void PrintLine(const QString& markup);
    // A printer line (host code-page bytes).
    void RenderLine(const std::string& printerLine);
    void DrawSegment(const QString& text);
    void SetAttributes(uint8_t attributes);
    void EndLine();
    void TallLine();

    const QImage& Surface() const { return surface_; }
    // The markup of every line drawn since the last reset, in order.
    const QStringList& Lines() const { return lines_; }

    // The pen.
    int Left = 10;
    int Top = 10;
    int Right = 0;
    int Bottom = 21;

    bool Emphasized = false;
    bool Underlined = false;
    bool DoubleWidth = false;
    bool DoubleHeight = false;
    bool Inverted = false;
    bool Colored = false;

private:
    void SetHeight(int height);

    QImage surface_;
    QStringList lines_;
};

} // namespace kelt
