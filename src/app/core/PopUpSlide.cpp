/*
 * Computes the pop-up's rectangle from elapsed time alone, so late or skipped timer ticks cannot
 * distort the slide.
 */
#include "app/core/PopUpSlide.h"

#include <algorithm>

namespace tamsik {

ScreenRect PopUpGeometry(const ScreenRect& workArea, std::chrono::milliseconds elapsed) {
    const auto time = std::clamp(elapsed, std::chrono::milliseconds::zero(), kPopUpSlideTime);
    // Multiplying before dividing keeps the integer result exact to a pixel: 1000 ms gives 106 *
    // 1000 / 2000 = 53, so height 80.
    const auto growth = (kPopUpFinalHeight - kPopUpStartHeight) * time.count() / kPopUpSlideTime.count();
    const int height = kPopUpStartHeight + static_cast<int>(growth);
    const int right = workArea.x + workArea.width - kPopUpEdgeGap;
    const int bottom = workArea.y + workArea.height - kPopUpEdgeGap;
    return ScreenRect{right - kPopUpWidth, bottom - height, kPopUpWidth, height};
}

} // namespace tamsik
