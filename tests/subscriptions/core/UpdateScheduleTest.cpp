#include "subscriptions/core/UpdateSchedule.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "subscriptions/core/SubscriptionNode.h"
#include "subscriptions/core/SubscriptionTables.h"
#include "support/core/PrintLocalDateTime.h"
#include "support/core/ScopedTimeZone.h"

namespace tamsik {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_seconds;

// 10/03/2024 at hh:mm:ss UTC.
constexpr sys_seconds TenthOfMarchUtc(std::chrono::seconds timeOfDay) {
    // The offset is added to midnight UTC, so 10h + 59s is 10:00:59 UTC whatever zone the process
    // runs in.
    return std::chrono::sys_days{std::chrono::year{2024} / std::chrono::March / 10} + timeOfDay;
}

TEST(SubscriptionTexts, ReadAsSixteenBitWholeNumbersOrAsANewSubscriptionsValues) {
    // Both readers get the same text, but their fallbacks differ, 60 minutes against -7 days, so a
    // row carries two results.
    struct Row {
        const char* text;
        std::int16_t interval;
        std::int16_t cachePeriod;
    };
    // Surrounding blanks and a single sign are accepted, and both ends of the 16-bit range still
    // count as values. 32768 is one past the top and gives the fallback instead of wrapping round
    // to -32768.
    const Row rows[] = {
        {"60", 60, 60},
        {" 7\t", 7, 7},
        {"+3", 3, 3},
        {"0", 0, 0},
        {"-7", -7, -7},
        {"32767", 32767, 32767},
        {"-32768", -32768, -32768},
        // What the properties dialog shows for them: the values a new subscription gets.
        {"32768", 60, -7},
        {"", 60, -7},
        {"1h", 60, -7},
        {"7.5", 60, -7},
        {"7 jours", 60, -7},
        {"+-7", 60, -7},
        {"+", 60, -7},
    };
    for (const Row& row : rows) {
        // The quotes keep the empty text and the blanks visible in a failure message.
        SCOPED_TRACE(::testing::Message() << '"' << row.text << '"');
        EXPECT_EQ(UpdateIntervalMinutes(row.text), row.interval);
        EXPECT_EQ(CachePeriodDays(row.text), row.cachePeriod);
    }
}

TEST(ClockBoundaries, CountTheWholeMinutesAndDaysTheClockShowsWithoutA16BitLimit) {
    struct Row {
        LocalDateTime from;
        LocalDateTime to;
        std::int64_t minutes;
        int days;
    };
    // Seconds are ignored: 10:00:30 to 11:00:59 counts 60, while 10:00:59 to 10:01:00 counts 1
    // after a single second. Days count the midnights crossed in the same way, and going backwards
    // gives negative counts. The last row ties both columns together: 73049 days of 1440 minutes
    // are 105190560.
    const Row rows[] = {
        {{2024, 3, 10, 10, 0, 30}, {2024, 3, 10, 11, 0, 59}, 60, 0},
        {{2024, 3, 10, 10, 0, 30}, {2024, 3, 10, 11, 1, 0}, 61, 0},
        {{2024, 3, 10, 10, 0, 59}, {2024, 3, 10, 10, 1, 0}, 1, 0},
        {{2024, 3, 10, 10, 0, 0}, {2024, 3, 10, 10, 0, 59}, 0, 0},
        {{2024, 3, 9, 23, 59, 59}, {2024, 3, 10, 0, 0, 0}, 1, 1},
        {{2023, 12, 31, 23, 59, 0}, {2024, 1, 1, 0, 0, 0}, 1, 1},
        // February of a leap year in between: 30 days are 43200 minutes, beyond 16 bits.
        {{2024, 2, 10, 12, 0, 0}, {2024, 3, 11, 12, 0, 0}, 43200, 30},
        {{2024, 3, 10, 11, 0, 0}, {2024, 3, 10, 10, 0, 0}, -60, 0},
        {{2024, 3, 10, 0, 0, 0}, {2024, 3, 9, 23, 59, 59}, -1, -1},
        {{1900, 1, 1, 0, 0, 0}, {2100, 1, 1, 0, 0, 0}, 105190560, 73049},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.from) + " to " + ::testing::PrintToString(row.to));
        EXPECT_EQ(MinuteBoundaries(row.from, row.to), row.minutes);
        EXPECT_EQ(CalendarDayBoundaries(row.from, row.to), row.days);
    }
}

TEST(UpdateDue, WhenMoreMinuteBoundariesThanTheIntervalHavePassedSinceTheLastUpdate) {
    struct Row {
        const char* updatettl;
        const char* updatedate;
        LocalDateTime now;
        bool due;
    };
    // Due means strictly more boundaries than the interval: with 60, the 60th at 11:00 is not
    // enough and the 61st at 11:01 is. Dates are day first, and one without a time counts from
    // midnight. For 32767, 30 days give 43200 minutes and are due, while 21 days, 2 hours and 7
    // minutes give 30367 and are not. With -5 even zero boundaries are more than the interval.
    const Row rows[] = {
        {"60", "10/03/2024 10:00:30", {2024, 3, 10, 11, 0, 59}, false},
        {"60", "10/03/2024 10:00:30", {2024, 3, 10, 11, 1, 0}, true},
        {"60", "10/03/2024", {2024, 3, 10, 1, 0, 59}, false},
        {"60", "10/03/2024", {2024, 3, 10, 1, 1, 0}, true},
        // Not updated for 30 days while the program did not run.
        {"60", "09/02/2024 12:00:00", {2024, 3, 10, 12, 0, 0}, true},
        {"32767", "09/02/2024 12:00:00", {2024, 3, 10, 12, 0, 0}, true},
        {"32767", "10/03/2024 12:00:00", {2024, 3, 31, 14, 7, 0}, false},
        {"0", "10/03/2024 10:00:30", {2024, 3, 10, 10, 0, 59}, false},
        {"0", "10/03/2024 10:00:30", {2024, 3, 10, 10, 1, 0}, true},
        {"-5", "10/03/2024 10:00:30", {2024, 3, 10, 10, 0, 31}, true},
        // An interval that does not read is the hour a new subscription gets.
        {"1h", "10/03/2024 10:00:30", {2024, 3, 10, 11, 0, 59}, false},
        {"1h", "10/03/2024 10:00:30", {2024, 3, 10, 11, 1, 0}, true},
        // A last update that does not read makes it due; one still to come (the clock was put
        // back) waits for it.
        {"60", "", {2024, 3, 10, 10, 0, 0}, true},
        {"60", "hier", {2024, 3, 10, 10, 0, 0}, true},
        {"60", "10/03/2024 12:00:00", {2024, 3, 10, 10, 0, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "interval " << row.updatettl << ", last update \"" << row.updatedate << "\", now "
                     << ::testing::PrintToString(row.now));
        EXPECT_EQ(IsUpdateDue(row.updatettl, row.updatedate, row.now), row.due);
    }
}

TEST(RetryAfter, GivesTheInstantFromSecondsOrAnHttpDateHeldWithinADay) {
    // A number of seconds is relative to the moment of reception, which is also the lower end of
    // the result; a day later is the upper end.
    const sys_seconds received = TenthOfMarchUtc(10h);
    const sys_seconds noon = TenthOfMarchUtc(12h);
    const sys_seconds latest = received + 24h;
    struct Row {
        const char* value;
        std::optional<sys_seconds> until;
    };
    // A past date gives the reception instant and a far one the latest, even when the digits
    // exceed 64 bits. Second 60 is accepted and becomes 12:01:00. Year 99 read as 2099 would be 75
    // years ahead, so it becomes 1999 and is past; otherwise that row would give the latest
    // instant.
    const Row rows[] = {
        {"120", received + 120s},
        {" 3600 ", received + 1h},
        {"0", received},
        {"86400", latest},
        {"86401", latest},
        {"99999999999999999999999", latest},
        {"Sun, 10 Mar 2024 12:00:00 GMT", noon},
        {"Sun, 10 Mar 2024 12:00:60 GMT", noon + 60s},
        {"Sunday, 10-Mar-24 12:00:00 GMT", noon},
        {"Sun Mar 10 12:00:00 2024", noon},
        // RFC 822's two-digit year, which some servers still write.
        {"Sun, 10 Mar 24 12:00:00 GMT", noon},
        {"Sun Mar  1 12:00:00 2024", received},
        {"Sat, 09 Mar 2024 12:00:00 GMT", received},
        // A two-digit year more than 50 years ahead is the century before's.
        {"Wednesday, 10-Mar-99 12:00:00 GMT", received},
        {"Fri, 31 Dec 9999 23:59:59 GMT", latest},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"bientôt", std::nullopt},
        {"Sun, 31 Feb 2024 12:00:00 GMT", std::nullopt},
        {"Sun, 10 Mar 2024 24:00:00 GMT", std::nullopt},
        {"Sun, 10 Foo 2024 12:00:00 GMT", std::nullopt},
        {"Sun, 10 Mar 2024 12:00:00 CET", std::nullopt},
        {"Sun, 10 Mar 2024 12:00:00 GMT et plus", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(RetryAfterUntil(row.value, received), row.until);
    }
}

TEST(Postponements, HoldASubscriptionBackUntilTheServersLatestInstant) {
    // The end instant is already free: the hold covers 10:59:59 but not 11:00:00.
    UpdatePostponements postponements;
    postponements.Postpone("3", TenthOfMarchUtc(11h));
    EXPECT_TRUE(postponements.IsPostponed("3", TenthOfMarchUtc(10h)));
    EXPECT_TRUE(postponements.IsPostponed("3", TenthOfMarchUtc(11h) - 1s));
    EXPECT_FALSE(postponements.IsPostponed("3", TenthOfMarchUtc(11h)));
    EXPECT_FALSE(postponements.IsPostponed("4", TenthOfMarchUtc(10h)));

    // A second call replaces the first instant, even with an earlier one. Were the later of the
    // two kept, 10:30 would still be held back until 11:00.
    postponements.Postpone("3", TenthOfMarchUtc(10h + 30min));
    EXPECT_FALSE(postponements.IsPostponed("3", TenthOfMarchUtc(10h + 30min)));
}

class SubscriptionDue : public ::testing::Test {
protected:
    SubscriptionDue() {
        SubscriptionNode subscription;
        subscription.key = "3";
        subscription.name = "Journal";
        subscription.settings = {.url = "http://journal.example/rss",
                                 .ttl = "60",
                                 .cache = "-7",
                                 .lastupdate = "10/03/2024 10:00:30",
                                 .credentials = std::nullopt,
                                 .etag = "",
                                 .lastModified = "",
                                 .unread = std::nullopt};
        tables.Enter(subscription);
    }

    // 10:00:30 in Paris is 09:00:30 UTC in March.
    test::ScopedTimeZone zone{"Europe/Paris"};
    SubscriptionTables tables;
    UpdatePostponements postponements;
};

// 10:00:59 UTC is 11:00:59 in Paris, 60 boundaries after the last update, and one second later
// comes the 61st. Counted against the UTC clock there would be only 0 and 1, and the second check
// would fail.
TEST_F(SubscriptionDue, CountsMinutesOnTheLocalClock) {
    EXPECT_FALSE(IsSubscriptionDue(tables, "3", TenthOfMarchUtc(10h + 59s), postponements));
    EXPECT_TRUE(IsSubscriptionDue(tables, "3", TenthOfMarchUtc(10h + 1min), postponements));
}

TEST_F(SubscriptionDue, IsNeverADeletedOrUnknownSubscription) {
    // By 23:00 UTC the 60 minutes are long over, so only the absence of the key can make these
    // answers false.
    EXPECT_FALSE(IsSubscriptionDue(tables, "4", TenthOfMarchUtc(23h), postponements));
    tables.Remove("3");
    EXPECT_FALSE(IsSubscriptionDue(tables, "3", TenthOfMarchUtc(23h), postponements));
}

TEST_F(SubscriptionDue, WaitsForTheInstantItsServerAskedFor) {
    postponements.Postpone("3", TenthOfMarchUtc(12h));
    // 11:00 UTC is noon in Paris, 120 boundaries after the last update: the interval alone would
    // make it due, so the postponement is what holds it back.
    EXPECT_FALSE(IsSubscriptionDue(tables, "3", TenthOfMarchUtc(11h), postponements));
    EXPECT_TRUE(IsSubscriptionDue(tables, "3", TenthOfMarchUtc(12h), postponements));
}

} // namespace
} // namespace tamsik
