#pragma once

#include <chrono>
#include <optional>

namespace tamsik {

// A site's icon changes seldom: each subscription asks for it at most this often.
inline constexpr std::chrono::days kSitePictureInterval{7};

// Whether a subscription's picture is to be fetched again at `now`, the last attempt, whatever
// came of it, having been made at `lastAttempt` (nothing: never). An attempt dated after `now`
// tells of a clock set back; it does not hold the next one off for as long as the clock jumped.
bool SitePictureDue(std::optional<std::chrono::sys_seconds> lastAttempt, std::chrono::sys_seconds now);

} // namespace tamsik
