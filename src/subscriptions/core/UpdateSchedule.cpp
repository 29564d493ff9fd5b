/*
 * Decides whether a subscription is to be updated now and reads the texts that decision rests on.
 * IsSubscriptionDue joins the parts: the table entries must exist, no postponement may be running,
 * and the interval must have passed. Postponements are compared as UTC instants, intervals as
 * minutes of the local clock, and IsSubscriptionDue converts between the two. RetryAfterUntil
 * turns a server's header into the kind of instant UpdatePostponements keeps, using the small HTTP
 * date reader above it.
 */
#include "subscriptions/core/UpdateSchedule.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "subscriptions/core/SubscriptionNode.h"
#include "subscriptions/core/SubscriptionTables.h"
#include "support/core/DateNames.h"
#include "support/core/GeneralDate.h"
#include "support/core/TextScanner.h"
#include "support/core/modTimeZone.h"

namespace tamsik {
namespace {

constexpr std::int64_t kMinutesPerDay = std::int64_t{24} * 60;

// from_chars takes a minus but no plus, so one plus before a digit is dropped first. " +60 " gives
// 60; "1h" leaves the "h" unread and "40000" does not fit 16 bits, so both give nothing.
std::optional<std::int16_t> WholeNumber(std::string_view text) {
    text = TrimBlanks(text);
    if (text.size() > 1 && text.front() == '+' && IsDigit(text[1])) {
        text.remove_prefix(1);
    }
    std::int16_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A serial day number, so that a difference crosses month ends and leap days correctly: 28
// February to 1 March 2024 is 2. The date must be a real one, as nothing is checked here.
std::chrono::sys_days CalendarDay(const LocalDateTime& date) {
    using namespace std::chrono;
    return sys_days{year{date.year} / month{static_cast<unsigned>(date.month)} /
                    day{static_cast<unsigned>(date.day)}};
}

int MinuteOfDay(const LocalDateTime& date) {
    return date.hour * 60 + date.minute;
}

// Only `text` is folded, so `lowerCase` must be in lower case already.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    return text.size() == lowerCase.size() &&
           std::equal(text.begin(), text.end(), lowerCase.begin(),
                      [](char c, char lower) { return Lower(c) == lower; });
}

// 1 to 12 for the three-letter month names HTTP dates use, 0 otherwise.
unsigned MonthOf(std::string_view name) {
    return name.size() == 3 ? static_cast<unsigned>(dateNames::MonthFromName(name)) : 0;
}

// Month and day start at 0, which no valid date has, so fields left unfilled cannot pass date.ok()
// in ReadHttpDate.
struct HttpDateFields {
    int year = 0;
    unsigned month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// hh:mm:ss
bool TakeTimeOfDay(TextScanner& scanner, HttpDateFields& fields) {
    return scanner.TakeNumber(2, 2, fields.hour) && scanner.TakeChar(':') &&
           scanner.TakeNumber(2, 2, fields.minute) && scanner.TakeChar(':') &&
           scanner.TakeNumber(2, 2, fields.second);
}

// The obsolete form's two-digit year, as HTTP wants it read: a year that would lie more than 50
// years after the answer is the last year before it with the same two digits.
int FullYear(int twoDigits, std::chrono::sys_seconds received) {
    using namespace std::chrono;
    const int receivedYear = static_cast<int>(year_month_day{floor<days>(received)}.year());
    // Received in 2024, "94" first becomes 2094, which is past 2074, and so ends as 1994; "30"
    // stays 2030.
    const int year = receivedYear - receivedYear % 100 + twoDigits;
    return year > receivedYear + 50 ? year - 100 : year;
}

// "Sun, 06 Nov 1994 08:49:37 GMT" or "Sunday, 06-Nov-94 08:49:37 GMT", after the day name.
bool TakeDateAfterComma(TextScanner& scanner, HttpDateFields& fields, std::chrono::sys_seconds received) {
    scanner.SkipBlanks();
    if (!scanner.TakeNumber(1, 2, fields.day)) {
        return false;
    }
    // A dash right after the day selects the obsolete form, and the month must then be followed by
    // a dash too; otherwise blanks are required in both places.
    const bool obsoleteForm = scanner.TakeChar('-');
    const auto takeSeparator = [&] {
        return obsoleteForm ? scanner.TakeChar('-') : scanner.SkipBlanks() > 0;
    };
    if (!obsoleteForm && scanner.SkipBlanks() == 0) {
        return false;
    }
    // An unknown month gives 0 and is not refused here but by date.ok() in ReadHttpDate.
    fields.month = MonthOf(scanner.TakeLetters());
    std::size_t yearDigits = 0;
    // The digit count tells "94" from "0094": two digits go through FullYear, four are taken as
    // written, three are refused.
    if (!takeSeparator() || !scanner.TakeNumber(2, 4, fields.year, &yearDigits) || yearDigits == 3) {
        return false;
    }
    if (yearDigits == 2) {
        fields.year = FullYear(fields.year, received);
    }
    // GMT is required, in upper or lower case, so the fields can be used as UTC without
    // conversion.
    return scanner.SkipBlanks() > 0 && TakeTimeOfDay(scanner, fields) && scanner.SkipBlanks() > 0 &&
           EqualsIgnoringCase(scanner.TakeLetters(), "gmt");
}

// "Sun Nov  6 08:49:37 1994", the C library's asctime, after the day name.
bool TakeAsctimeDate(TextScanner& scanner, HttpDateFields& fields) {
    if (scanner.SkipBlanks() == 0) {
        return false;
    }
    // The day may be padded with a second blank, as in "Nov  6"; SkipBlanks takes both and one
    // digit is enough.
    fields.month = MonthOf(scanner.TakeLetters());
    return scanner.SkipBlanks() > 0 && scanner.TakeNumber(1, 2, fields.day) && scanner.SkipBlanks() > 0 &&
           TakeTimeOfDay(scanner, fields) && scanner.SkipBlanks() > 0 &&
           scanner.TakeNumber(4, 4, fields.year);
}

// The day name must be there but is not compared with the date. The character after it selects the
// form: a comma for the first two, none for asctime.
std::optional<std::chrono::sys_seconds> ReadHttpDate(std::string_view text,
                                                     std::chrono::sys_seconds received) {
    using namespace std::chrono;
    TextScanner scanner(text);
    if (scanner.TakeLetters().empty()) {
        return std::nullopt;
    }
    HttpDateFields fields;
    const bool read = scanner.TakeChar(',') ? TakeDateAfterComma(scanner, fields, received)
                                            : TakeAsctimeDate(scanner, fields);
    // Built even when reading failed, which does no harm, as the test below looks at `read` first;
    // date.ok() refuses days such as 31 February.
    const year_month_day date{year{fields.year}, month{fields.month}, day{static_cast<unsigned>(fields.day)}};
    // Second 60 is a leap second.
    if (!read || !scanner.AtEnd() || !date.ok() || fields.hour > 23 || fields.minute > 59 ||
        fields.second > 60) {
        return std::nullopt;
    }
    // A second of 60 runs over into the next minute: 23:59:60 becomes 00:00:00 of the next day.
    return sys_days{date} + hours{fields.hour} + minutes{fields.minute} + seconds{fields.second};
}

} // namespace

std::int16_t CachePeriodDays(std::string_view updatecache) {
    if (const std::optional<std::int16_t> days = WholeNumber(updatecache)) {
        return *days;
    }
    // The default is itself a whole number, so this dereference has a value.
    return *WholeNumber(subscription_file::kDefaultCache);
}

// Zero and negative numbers are returned as they are: with "0" a subscription is due once the
// clock's minute has changed, with "-1" even within the same minute.
std::int16_t UpdateIntervalMinutes(std::string_view updatettl) {
    if (const std::optional<std::int16_t> minutes = WholeNumber(updatettl)) {
        return *minutes;
    }
    return *WholeNumber(subscription_file::kDefaultTtl);
}

int CalendarDayBoundaries(const LocalDateTime& from, const LocalDateTime& to) {
    return static_cast<int>((CalendarDay(to) - CalendarDay(from)).count());
}

// From 23:50 to 00:10 the next day: 1 * 1440 + 10 - 1430 = 20. The day count is widened before it
// is multiplied, so the product cannot overflow an int.
std::int64_t MinuteBoundaries(const LocalDateTime& from, const LocalDateTime& to) {
    return std::int64_t{CalendarDayBoundaries(from, to)} * kMinutesPerDay + MinuteOfDay(to) -
           MinuteOfDay(from);
}

bool IsUpdateDue(std::string_view updatettl, std::string_view updatedate, const LocalDateTime& now) {
    const std::optional<LocalDateTime> lastUpdate = ParseGeneralDate(updatedate);
    // Strictly more than the interval: with "60" and a last update at 10:00:30, 11:00:59 gives 60
    // and is not due, 11:01:00 gives 61 and is. A last update later than `now` counts negative.
    return !lastUpdate || MinuteBoundaries(*lastUpdate, now) > UpdateIntervalMinutes(updatettl);
}

std::optional<std::chrono::sys_seconds> RetryAfterUntil(std::string_view retryAfter,
                                                        std::chrono::sys_seconds received) {
    using namespace std::chrono;
    const std::string_view value = TrimBlanks(retryAfter);
    const sys_seconds latest = received + kLongestRetryAfter;
    // Digits alone are a delay; anything else is tried as a date, where "-5" fails for want of a
    // day name.
    if (!value.empty() && std::all_of(value.begin(), value.end(), IsDigit)) {
        std::uint64_t delay = 0;
        const std::from_chars_result parsed =
            std::from_chars(value.data(), value.data() + value.size(), delay);
        const auto longest = static_cast<std::uint64_t>(seconds{kLongestRetryAfter}.count());
        // Tested before the conversion and the addition, so neither can overflow. A number too
        // long for 64 bits leaves `delay` at 0, hence the separate look at the error. "90000" is
        // more than 86400 and gives `latest`.
        if (parsed.ec == std::errc::result_out_of_range || delay > longest) {
            return latest;
        }
        return received + seconds{static_cast<seconds::rep>(delay)};
    }
    if (const std::optional<sys_seconds> date = ReadHttpDate(value, received)) {
        return std::clamp(*date, received, latest);
    }
    return std::nullopt;
}

// Entries are not removed when they expire; an old one merely stops counting until it is replaced.
void UpdatePostponements::Postpone(const std::string& key, std::chrono::sys_seconds until) {
    m_until.insert_or_assign(key, until);
}

bool UpdatePostponements::IsPostponed(std::string_view key, std::chrono::sys_seconds now) const {
    const auto found = m_until.find(key);
    // At the very instant given the subscription is free again.
    return found != m_until.end() && now < found->second;
}

bool IsSubscriptionDue(const SubscriptionTables& tables, std::string_view key, std::chrono::sys_seconds now,
                       const UpdatePostponements& postponements) {
    const std::string* updatettl = tables.updatettl.Find(key);
    const std::string* updatedate = tables.updatedate.Find(key);
    // SubscriptionTables::Remove clears both tables, so a missing entry means the subscription is
    // gone; this must be tested before the pointers are used.
    if (updatettl == nullptr || updatedate == nullptr || postponements.IsPostponed(key, now)) {
        return false;
    }
    return IsUpdateDue(*updatettl, *updatedate, modTimeZone::UTCToLocal(now));
}

} // namespace tamsik
