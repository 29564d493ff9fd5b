/*
 * Checks where a stored window rectangle ends up on the screens now present: kept while enough of
 * its title shows, otherwise moved onto an area.
 */
#include "app/core/WindowOnScreen.h"

#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

// One screen of 1280 x 1024 with a 30-pixel panel at the bottom; a second one of 1920 x 1080 on
// its right, a little higher.
const ScreenRect kLeftArea{0, 0, 1280, 994};
// Its right edge is 1280 + 1920 = 3200, so a window 800 wide comes back to 2400.
const ScreenRect kRightArea{1280, -56, 1920, 1080};

TEST(WindowOnScreen, StaysWhereItShowsAndComesBackOntoTheNearestScreenElse) {
    // At x 1180, 1280 - 1180 = 100 pixels show and the window stays; at 1181 it moves to 1280 -
    // 800 = 480. The frame takes 30 more pixels of height: 994 - 30 - 600 = 364.
    const struct {
        const char* where;
        std::vector<ScreenRect> areas;
        ScreenRect stored;
        ScreenRect expected;
    } rows[] = {
        {"on the screen", {kLeftArea}, {100, 50, 800, 600}, {100, 50, 800, 600}},
        {"mostly off on the right, 100 pixels of title left",
         {kLeftArea},
         {1180, 50, 800, 600},
         {1180, 50, 800, 600}},
        {"99 pixels of title left", {kLeftArea}, {1181, 50, 800, 600}, {480, 50, 800, 600}},
        {"off on the left", {kLeftArea}, {-2000, 100, 800, 600}, {0, 100, 800, 600}},
        {"title bar above the screen", {kLeftArea}, {100, -10, 800, 600}, {100, 0, 800, 600}},
        {"title bar under the panel", {kLeftArea}, {100, 980, 800, 600}, {100, 364, 800, 600}},
        {"on a monitor that was removed", {kLeftArea}, {1500, 100, 800, 600}, {480, 100, 800, 600}},
        {"larger than the screen, far off", {kLeftArea}, {5000, 5000, 1600, 1200}, {0, 0, 1280, 964}},
        {"on the second screen", {kLeftArea, kRightArea}, {1500, 100, 800, 600}, {1500, 100, 800, 600}},
        {"off beyond the second screen",
         {kLeftArea, kRightArea},
         {4000, 300, 800, 600},
         {2400, 300, 800, 600}},
        {"no screen known", {}, {-3000, -3000, 800, 600}, {-3000, -3000, 800, 600}},
    };
    // With an empty list of areas the stored rectangle comes back unchanged.
    for (const auto& row : rows) {
        EXPECT_EQ(WindowOnScreen(row.stored, row.areas), row.expected) << row.where;
    }
}

} // namespace
} // namespace tamsik
