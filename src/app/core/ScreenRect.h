#pragma once

namespace tamsik {

// A rectangle of the desktop in pixels: its top left corner and its size.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

} // namespace tamsik
