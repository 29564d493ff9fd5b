#pragma once

#include <chrono>

#include "app/core/ScreenRect.h"

namespace tamsik {

// The new-items pop-up's measures. It keeps its width while its height grows; its right and
// bottom edges stay this gap away from the usable desktop's (2500, 400, 2000 and 200 twips).
inline constexpr int kPopUpWidth = 167;
inline constexpr int kPopUpStartHeight = 27;
inline constexpr int kPopUpFinalHeight = 133;
inline constexpr int kPopUpEdgeGap = 13;

// How long the pop-up takes to grow from its start height to its final height: the time the
// 160 steps took on the desktops it was first written for.
inline constexpr std::chrono::milliseconds kPopUpSlideTime{2000};

// How long each announcement stays, its slide-up included for those that follow the first.
inline constexpr std::chrono::milliseconds kPopUpAnnouncementTime{5000};

// The pop-up's place `elapsed` after it began sliding up at the bottom right of `workArea`, the
// desktop without its panels. The height grows evenly with the time, whatever the number of
// steps that happened meanwhile, and holds at the final height once the slide time is over.
ScreenRect PopUpGeometry(const ScreenRect& workArea, std::chrono::milliseconds elapsed);

} // namespace tamsik
