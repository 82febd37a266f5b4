// Where a tool window opens beside the main window: inside the screen, over
// no part of the main window, under it first, then beside it, then above it,
// the main window moved within the screen when that alone makes room.

#include <gtest/gtest.h>

#include <optional>

#include "app/window_placement.h"

namespace kelt {
namespace {

const QSize kWanted(1150, 310);
const QSize kSmallest(500, 200);

struct PlacementCase {
    const char* name;
    QRect room;
    QRect main;
    std::optional<QRect> tool;           // nothing: no room even with the main window moved
    std::optional<QPoint> mainMoved = {};
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class ToolWindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ToolWindowPlacement, HidesNothingOfTheMainWindow)
{
    const PlacementCase& c = GetParam();
    const std::optional<TToolPlacement> place = PlaceToolWindow(c.room, c.main, kWanted, kSmallest);
    ASSERT_EQ(place.has_value(), c.tool.has_value());
    if (!place)
        return;
    EXPECT_EQ(place->tool, *c.tool);
    EXPECT_EQ(place->mainMoved, c.mainMoved);
    const QRect main(place->mainMoved.value_or(c.main.topLeft()), c.main.size());
    EXPECT_TRUE(c.room.contains(place->tool)) << "inside the screen";
    EXPECT_TRUE(c.room.contains(main) || !place->mainMoved) << "a moved main window stays inside the screen";
    EXPECT_FALSE(place->tool.intersects(main)) << "over none of the main window";
    EXPECT_GE(place->tool.width(), kSmallest.width());
    EXPECT_GE(place->tool.height(), kSmallest.height());
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolWindowPlacement, ::testing::Values(
    // 1280 x 800 with a panel at the foot; the main window in the middle.
    PlacementCase{"UnderTheMainWindow", {0, 0, 1280, 770}, {240, 60, 800, 480}, QRect(64, 540, 1150, 230)},
    PlacementCase{"WantedHeightWhenThereIsMore", {0, 0, 1920, 1050}, {560, 100, 800, 480},
                  QRect(384, 580, 1150, 310)},
    PlacementCase{"BesideWhenTheFootHasNoRoom", {0, 0, 1280, 770}, {0, 60, 760, 690}, QRect(760, 60, 520, 690)},
    PlacementCase{"OnTheLeftWhenThatIsTheRoom", {0, 0, 1280, 770}, {520, 60, 760, 690}, QRect(0, 60, 520, 690)},
    PlacementCase{"AboveAsALastRoom", {0, 0, 1280, 770}, {240, 400, 800, 370}, QRect(64, 90, 1150, 310)},
    // A laptop's 1366 x 768 with the main window centred: no room anywhere
    // until it moves to the left edge.
    PlacementCase{"TheMainWindowMovesToMakeRoom", {0, 0, 1366, 738}, {283, 19, 800, 700},
                  QRect(800, 19, 566, 700), QPoint(0, 19)},
    PlacementCase{"AScreenTooSmallForBoth", {0, 0, 1024, 738}, {112, 19, 800, 700}, std::nullopt},
    PlacementCase{"AMainWindowLargerThanTheScreen", {0, 0, 1024, 738}, {0, 0, 1100, 800}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelt
