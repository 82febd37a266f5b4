#include "app/window_placement.h"

#include <algorithm>

namespace kelt {

namespace {

enum class TSide { Below, Right, Left, Above };

int Clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// The tool window in the room on one side of the main window; nothing when
// that room is smaller than the tool's smallest size.
std::optional<QRect> OnSide(TSide side, const QRect& room, const QRect& main, const QSize& wanted,
                            const QSize& smallest)
{
    switch (side) {
    case TSide::Below:
    case TSide::Above: {
        const int free = side == TSide::Below ? room.bottom() - main.bottom() : main.top() - room.top();
        if (free < smallest.height() || room.width() < smallest.width())
            return std::nullopt;
        const int width = std::min(room.width(), std::max(wanted.width(), main.width()));
        const int height = std::min(free, wanted.height());
        const int left = Clamp(main.center().x() - width / 2, room.left(), room.right() + 1 - width);
        const int top = side == TSide::Below ? main.bottom() + 1 : main.top() - height;
        return QRect(left, top, width, height);
    }
    case TSide::Right:
    case TSide::Left: {
        const int free = side == TSide::Right ? room.right() - main.right() : main.left() - room.left();
        if (free < smallest.width() || room.height() < smallest.height())
            return std::nullopt;
        const int width = std::min(free, wanted.width());
        // As tall as the main window, and no shorter than wanted, within the screen.
        const int height = std::min(room.height(), std::max(main.height(), wanted.height()));
        const int top = Clamp(main.top(), room.top(), room.bottom() + 1 - height);
        const int left = side == TSide::Right ? main.right() + 1 : main.left() - width;
        return QRect(left, top, width, height);
    }
    }
    return std::nullopt;
}

std::optional<QRect> AnySide(const QRect& room, const QRect& main, const QSize& wanted, const QSize& smallest)
{
    if (auto below = OnSide(TSide::Below, room, main, wanted, smallest))
        return below;
    // Beside: the side with more room first.
    const bool rightFirst = room.right() - main.right() >= main.left() - room.left();
    const TSide first = rightFirst ? TSide::Right : TSide::Left;
    const TSide second = rightFirst ? TSide::Left : TSide::Right;
    for (TSide side : {first, second})
        if (auto beside = OnSide(side, room, main, wanted, smallest))
            return beside;
    return OnSide(TSide::Above, room, main, wanted, smallest);
}

} // namespace

std::optional<TToolPlacement> PlaceToolWindow(const QRect& room, const QRect& main, const QSize& wanted,
                                              const QSize& smallest)
{
    // The main window's part inside the screen is what must stay in sight.
    const QRect shown = main.intersected(room);
    if (shown.isEmpty())
        return std::nullopt;
    if (auto tool = AnySide(room, shown, wanted, smallest))
        return TToolPlacement{*tool, std::nullopt};

    // Moved to the screen's top, the main window leaves its room below; moved
    // to a side, the room beside it. Only a main window that fits the screen moves.
    if (main.width() > room.width() || main.height() > room.height())
        return std::nullopt;
    const int left = Clamp(main.left(), room.left(), room.right() + 1 - main.width());
    const QPoint moves[] = {QPoint(left, room.top()), QPoint(room.left(), Clamp(main.top(), room.top(), room.bottom() + 1 - main.height())),
                            QPoint(room.right() + 1 - main.width(), Clamp(main.top(), room.top(), room.bottom() + 1 - main.height()))};
    for (const QPoint& corner : moves) {
        const QRect moved(corner, main.size());
        if (auto tool = AnySide(room, moved, wanted, smallest))
            return TToolPlacement{*tool, corner};
    }
    return std::nullopt;
}

} // namespace kelt
