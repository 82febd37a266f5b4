#pragma once
// Where a tool window opens beside the main window so that it hides none of
// it (its pages, rows of buttons and status bar stay in sight): in the
// screen's room under the main window when that holds the tool's smallest
// useful size, else in the wider room beside it, else above it. When no room
// around the main window is large enough where the main window stands, the
// main window moves within the screen (to the top, or to a side) to make
// room. Rectangles are outer ones, frames included, in screen coordinates.

#include <optional>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kelt {

struct TToolPlacement {
    QRect tool;                       // where the tool window goes, frame included
    std::optional<QPoint> mainMoved;  // the main window's new top-left corner, if it moves
};

// room: the screen's free area; main: the main window's frame; wanted and
// smallest: the tool window's sizes, frame included. Nothing when the screen
// cannot hold both side by side even with the main window moved.
std::optional<TToolPlacement> PlaceToolWindow(const QRect& room, const QRect& main, const QSize& wanted,
                                              const QSize& smallest);

} // namespace kelt
