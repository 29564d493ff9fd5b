/*
 * Keeps a single end time, set by the first announcement of a burst and extended by each later
 * one.
 */
#include "app/core/AnnouncementBurst.h"

#include "app/core/PopUpSlide.h"

namespace tamsik {

bool AnnouncementBurst::Announce(Clock::time_point now) {
    const bool starts = !m_end || now >= *m_end;
    m_end = starts ? now + kPopUpSlideTime + kPopUpAnnouncementTime : *m_end + kPopUpAnnouncementTime;
    return starts;
}

} // namespace tamsik
