/*
 * Keeps a window whose title bar can be reached where it is, and otherwise moves it onto the
 * nearest area. Distance picks the area and overlap breaks ties. The size is then cut to fit
 * before the position is clamped.
 */
#include "app/core/WindowOnScreen.h"

#include <algorithm>
#include <cstdint>

namespace tamsik {
namespace {

int Right(const ScreenRect& rect) {
    return rect.x + rect.width;
}

int Bottom(const ScreenRect& rect) {
    return rect.y + rect.height;
}

bool TitleBarShows(const ScreenRect& window, const ScreenRect& area) {
    const int left = std::max(window.x, area.x);
    const int right = std::min(Right(window), Right(area));
    // A window 60 pixels wide needs only those 60 to show.
    const int needed = std::min(kVisibleTitleWidth, window.width);
    return window.y >= area.y && window.y + kTitleBarHeight <= Bottom(area) && right - left >= needed;
}

// How far apart two rectangles are, squared; 0 when they meet.
std::int64_t DistanceSquared(const ScreenRect& a, const ScreenRect& b) {
    const std::int64_t dx = std::max({0, b.x - Right(a), a.x - Right(b)});
    const std::int64_t dy = std::max({0, b.y - Bottom(a), a.y - Bottom(b)});
    return dx * dx + dy * dy;
}

// The overlap's area, for choosing among the areas a window meets.
std::int64_t Overlap(const ScreenRect& a, const ScreenRect& b) {
    const std::int64_t width = std::max(0, std::min(Right(a), Right(b)) - std::max(a.x, b.x));
    const std::int64_t height = std::max(0, std::min(Bottom(a), Bottom(b)) - std::max(a.y, b.y));
    return width * height;
}

} // namespace

ScreenRect WindowOnScreen(const ScreenRect& window, const std::vector<ScreenRect>& areas) {
    if (areas.empty() || std::any_of(areas.begin(), areas.end(),
                                     [&](const ScreenRect& area) { return TitleBarShows(window, area); })) {
        return window;
    }
    // The stored height leaves out the title bar, so it is added to measure the whole frame.
    const ScreenRect frame{window.x, window.y, window.width, window.height + kTitleBarHeight};
    const ScreenRect& nearest =
        *std::min_element(areas.begin(), areas.end(), [&](const ScreenRect& a, const ScreenRect& b) {
            const std::int64_t apart = DistanceSquared(frame, a);
            const std::int64_t other = DistanceSquared(frame, b);
            // Areas the frame meets are all at distance 0; the one holding more of it wins.
            return apart != other ? apart < other : Overlap(frame, a) > Overlap(frame, b);
        });
    ScreenRect placed = window;
    placed.width = std::min(window.width, nearest.width);
    // An area 600 high leaves at most 570 for the inside; one lower than the title bar leaves 0.
    placed.height = std::max(0, std::min(window.height, nearest.height - kTitleBarHeight));
    // The width cut above keeps the upper bound from falling below the lower, which std::clamp
    // requires.
    placed.x = std::clamp(window.x, nearest.x, Right(nearest) - placed.width);
    // The inner max does the same where the area is lower than the title bar, placing the window
    // at its top.
    placed.y = std::clamp(window.y, nearest.y,
                          std::max(nearest.y, Bottom(nearest) - placed.height - kTitleBarHeight));
    return placed;
}

} // namespace tamsik
