/*
 * Checks the place of a sliding pop-up as a pure function of the work area and the elapsed time,
 * with no window or clock involved. The bottom right corner stays fixed 13 pixels inside the work
 * area while the height grows from 27 to 133 pixels in two seconds.
 */
#include "app/core/PopUpSlide.h"

#include <gtest/gtest.h>

namespace tamsik {
namespace {

using std::chrono::milliseconds;

// A work area that starts at 0, 0, so the fixed bottom edge is 1080 - 13 = 1067.
constexpr ScreenRect kFullHd{0, 0, 1920, 1080};

TEST(PopUpSlide, StartsLowAtTheBottomRightWithItsEdgesThirteenPixelsInside) {
    const struct {
        const char* desktop;
        ScreenRect workArea;
        ScreenRect expected;
    } rows[] = {
        {"panel at the bottom", {0, 0, 1920, 1040}, {1740, 1000, 167, 27}},
        {"panel on the left", {48, 0, 1872, 1080}, {1740, 1040, 167, 27}},
        {"panel at the top, second screen on the left", {-1280, 30, 1280, 994}, {-180, 984, 167, 27}},
    };
    for (const auto& row : rows) {
        const ScreenRect start = PopUpGeometry(row.workArea, milliseconds(0));
        // For the third row, the right edge is -1280 + 1280 = 0, so x is 0 - 13 - 167 = -180; y is
        // 30 + 994 - 13 - 27 = 984.
        EXPECT_EQ(start, row.expected) << row.desktop;
        EXPECT_EQ(row.workArea.x + row.workArea.width - (start.x + start.width), 13) << row.desktop;
        EXPECT_EQ(row.workArea.y + row.workArea.height - (start.y + start.height), 13) << row.desktop;
    }
}

TEST(PopUpSlide, GrowsEvenlyWithTheTimeAndHoldsAtItsFinalHeightAfterTwoSeconds) {
    const struct {
        int elapsed;
        int height;
    } rows[] = {
        {-50, 27},   {0, 27},     {19, 28},    {500, 53},    {1000, 80},
        {1999, 132}, {2000, 133}, {2001, 133}, {60000, 133},
    };
    for (const auto& row : rows) {
        const ScreenRect place = PopUpGeometry(kFullHd, milliseconds(row.elapsed));
        // The 106 pixels of growth are spread over 2000 ms and cut to whole pixels: 500 ms adds
        // 26.5, which gives 53. Times below zero count as the start.
        EXPECT_EQ(place.height, row.height) << row.elapsed << " ms";
        EXPECT_EQ(place.y + place.height, 1067) << row.elapsed << " ms";
        EXPECT_EQ(place.x, 1740) << row.elapsed << " ms";
        EXPECT_EQ(place.width, 167) << row.elapsed << " ms";
    }
}

TEST(PopUpSlide, NeverShrinksWhileItSlidesUp) {
    int previous = PopUpGeometry(kFullHd, milliseconds(0)).height;
    for (int elapsed = 1; elapsed <= 2100; ++elapsed) {
        const int height = PopUpGeometry(kFullHd, milliseconds(elapsed)).height;
        ASSERT_GE(height, previous) << elapsed << " ms";
        // Growth of 106 pixels in 2000 ms is far below one per millisecond, so a larger step means
        // a jump.
        ASSERT_LE(height - previous, 1) << elapsed << " ms";
        previous = height;
    }
    EXPECT_EQ(previous, 133);
}

} // namespace
} // namespace tamsik
