/*
 * Checks when a site's picture is due to be asked for again, given the last attempt, if there was
 * one, and the current time. A fixed "now" keeps the rows exact around the limit of one week.
 */
#include "subscriptions/core/SitePictureSchedule.h"

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::sys_seconds;

const sys_seconds kNow{seconds(1'800'000'000)};

struct DueRow {
    const char* name;
    std::optional<sys_seconds> lastAttempt;
    bool due;
};

TEST(SitePictureSchedule, AsksAgainOnceAWeekHasPassedSinceTheLastAttempt) {
    // The limit itself counts as passed: 604,799 seconds after an attempt is too early, 604,800 is
    // due. An attempt in the future is tolerated when one hour ahead but not when a year ahead,
    // which would otherwise block requests for that long.
    const DueRow rows[] = {
        {"never asked", std::nullopt, true},
        {"just now", kNow, false},
        {"six days ago", kNow - days(6), false},
        {"a second short of a week", kNow - days(7) + seconds(1), false},
        {"exactly a week ago", kNow - days(7), true},
        {"a month ago", kNow - days(30), true},
        {"an hour ahead, the clock set back a little", kNow + hours(1), false},
        {"a year ahead, the clock set back a year", kNow + days(365), true},
    };
    for (const DueRow& row : rows) {
        EXPECT_EQ(SitePictureDue(row.lastAttempt, kNow), row.due) << row.name;
    }
}

} // namespace
} // namespace tamsik
