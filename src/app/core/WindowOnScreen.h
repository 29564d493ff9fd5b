#pragma once

#include <vector>

#include "app/core/ScreenRect.h"

namespace tamsik {

// The height a window manager's title bar takes above a window: the part that must be on a
// screen for the window to be grabbed and moved.
inline constexpr int kTitleBarHeight = 30;
// How much of the title bar's width must show.
inline constexpr int kVisibleTitleWidth = 100;

// Where a window stored at `window` (its frame's top left, its inside's size) shows on screens
// with these available areas (without panels). A window whose whole title bar height and at least
// 100 pixels of its width lie on one area stays where it is. Any other goes onto the area nearest
// to it, shrunk to fit it. With no area it stays where it is.
ScreenRect WindowOnScreen(const ScreenRect& window, const std::vector<ScreenRect>& areas);

} // namespace tamsik
