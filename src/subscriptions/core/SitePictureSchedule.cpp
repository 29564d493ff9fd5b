/*
 * Compares two times: an attempt 3 days ahead of `now` still delays the fetch, one 8 days ahead
 * does not.
 */
#include "subscriptions/core/SitePictureSchedule.h"

namespace tamsik {

bool SitePictureDue(std::optional<std::chrono::sys_seconds> lastAttempt, std::chrono::sys_seconds now) {
    return !lastAttempt || now >= *lastAttempt + kSitePictureInterval ||
           *lastAttempt > now + kSitePictureInterval;
}

} // namespace tamsik
