#pragma once

#include <chrono>
#include <optional>

namespace tamsik {

// When an announcement shown outside the pop-up plays the notification sound: when the pop-up
// would have played it, at the first announcement of a burst. The pop-up's burst lasts while
// its queue does: the first announcement slides up and stays, each later one adds its own stay,
// and an announcement made after the last one would have gone starts a new burst.
class AnnouncementBurst {
public:
    using Clock = std::chrono::steady_clock;

    // Counts an announcement made at `now`; true when it starts a burst.
    bool Announce(Clock::time_point now);

private:
    std::optional<Clock::time_point> m_end; // when the burst's last announcement would be hidden
};

} // namespace tamsik
