#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "support/core/LocalDateTime.h"

// When a subscription is updated and how long its items stay: the subscription tables' texts read
// as numbers, and date arithmetic on the local clock, whose minutes and days are the ones the user
// sees.
namespace tamsik {

struct SubscriptionTables;

// The cache period of a subscription's `updatecache` text, in days: a 16-bit whole number,
// blanks around it allowed. A negative period never hides anything. Text edited by hand into
// something else counts as the period a new subscription gets, as the properties dialog shows
// it, and that period never hides anything either.
std::int16_t CachePeriodDays(std::string_view updatecache);

// The update interval of a subscription's `updatettl` text, in minutes: a 16-bit whole number,
// blanks around it allowed. Anything else, such as a channel's `ttl` of "1h" taken over at
// subscription, counts as the interval a new subscription gets, as the properties dialog shows
// it, so that the subscription keeps being updated.
std::int16_t UpdateIntervalMinutes(std::string_view updatettl);

// The number of calendar-day boundaries from `from` to `to`: 1 from 23:59:59 to 00:00:00 the
// next day, 0 within one day, negative when `to` comes first.
int CalendarDayBoundaries(const LocalDateTime& from, const LocalDateTime& to);

// The number of minute boundaries of the clock from `from` to `to`: whole minutes as the clock
// shows them, not elapsed seconds divided by 60, so 10:00:30 to 11:00:59 is 60 and 10:00:30 to
// 11:01:00 is 61. Negative when `to` comes first. Wide enough for any two dates.
std::int64_t MinuteBoundaries(const LocalDateTime& from, const LocalDateTime& to);

// Whether a subscription is due at `now` on the local clock: more minute boundaries have passed
// since its last update than its interval. A last update that does not read as a date (feeds.xml
// edited by hand, or damaged) makes it due, so that it gets a readable one.
bool IsUpdateDue(std::string_view updatettl, std::string_view updatedate, const LocalDateTime& now);

// The longest a server's Retry-After holds back the updates of a subscription: a misconfigured
// server, or a date written in the wrong zone, must not silence a feed for good.
inline constexpr std::chrono::hours kLongestRetryAfter{24};

// When a subscription may be updated again after an answer (429 or 503) that carried
// `retryAfter`, received at `received`: delay-seconds ("120") or an HTTP date in any of its three
// forms ("Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
// "Sun Nov  6 08:49:37 1994"). A date already past gives `received`; anything later than
// kLongestRetryAfter gives that much. Nothing for a value that is neither.
[[nodiscard]] std::optional<std::chrono::sys_seconds> RetryAfterUntil(std::string_view retryAfter,
                                                                      std::chrono::sys_seconds received);

// The subscriptions whose servers asked to be left alone for a while, by feed key, until the
// instant they gave. Held for the run only: feed keys are never given out twice in one run, so an
// entry cannot outlive its subscription into another one. The updater owns one.
class UpdatePostponements {
public:
    // The server's latest word counts, sooner or later than the one before.
    void Postpone(const std::string& key, std::chrono::sys_seconds until);
    bool IsPostponed(std::string_view key, std::chrono::sys_seconds now) const;

private:
    std::map<std::string, std::chrono::sys_seconds, std::less<>> m_until;
};

// The periodic check's question about one key of its snapshot when the key's turn comes: false
// for a subscription deleted meanwhile and for one postponed at `now`, else IsUpdateDue on the
// key's table entries and the local time at `now`.
bool IsSubscriptionDue(const SubscriptionTables& tables, std::string_view key, std::chrono::sys_seconds now,
                       const UpdatePostponements& postponements);

} // namespace tamsik
