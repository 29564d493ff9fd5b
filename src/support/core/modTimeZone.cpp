#include "support/core/modTimeZone.h"

#include <array>
#include <cstddef>
#include <ctime>

#include "support/core/DateNames.h"
#include "support/core/TextScanner.h"

namespace tamsik::modTimeZone {
namespace {

// The fields as written in the text, before any range check: out-of-range values carry over when
// the instant is built (month 13 is January of the next year, day 0 the last day of the month
// before, second 60 the next minute).
struct Fields {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int zoneMinutes = 0; // the zone's offset east of UTC
};

std::chrono::sys_seconds ToUTC(const Fields& f) {
    using namespace std::chrono;
    const year_month month = year{f.year} / January + months{f.month - 1};
    const sys_days date = sys_days{month / 1} + days{f.day - 1};
    return date + hours{f.hour} + minutes{f.minute} + seconds{f.second} - minutes{f.zoneMinutes};
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Lower(text[i]) != lowerCase[i]) {
            return false;
        }
    }
    return true;
}

bool IsUtcName(std::string_view name) {
    return EqualsIgnoringCase(name, "gmt") || EqualsIgnoringCase(name, "utc") ||
           EqualsIgnoringCase(name, "ut");
}

bool AtSign(const TextScanner& s) {
    return s.Peek() == '+' || s.Peek() == '-';
}

// +hhmm, +hh:mm (RFC dates written with the ISO colon are common) or +hh; after the name of UTC
// also +h ("UTC+1"). A sign followed by anything else is refused rather than guessed at.
bool TakeOffset(TextScanner& s, std::size_t minHourDigits, int& zoneMinutes) {
    const char sign = s.Peek();
    if (!s.TakeChar('+') && !s.TakeChar('-')) {
        return false;
    }
    int hours = 0;
    int minutes = 0;
    int both = 0;
    if (s.TakeNumber(4, 4, both)) {
        hours = both / 100;
        minutes = both % 100;
    } else if (s.TakeNumber(minHourDigits, 2, hours)) {
        if (s.TakeChar(':') && !s.TakeNumber(2, 2, minutes)) {
            return false;
        }
    } else {
        return false;
    }
    zoneMinutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
    return true;
}

// An offset, a zone name, a name of UTC with an offset ("GMT+02:00", "UTC-5"), or a zone of the
// tz database's Etc area. RFC 822 names UT, GMT and Z for UTC and eight North American zones;
// its one-letter military zones were published with the wrong sign, so RFC 2822 says they tell
// nothing, and names that stand for several zones (IST is Irish, Indian and Israeli) cannot be
// trusted either: such names count as UTC.
bool TakeZone(TextScanner& s, int& zoneMinutes) {
    if (AtSign(s)) {
        return TakeOffset(s, 2, zoneMinutes);
    }
    const std::string_view name = s.TakeLetters();
    if (name.empty()) {
        return false;
    }
    if (EqualsIgnoringCase(name, "etc") && s.TakeChar('/')) {
        // Etc/GMT-2 is two hours east of UTC: these zones count their offsets the POSIX way.
        if (!IsUtcName(s.TakeLetters())) {
            return false;
        }
        zoneMinutes = 0;
        if (AtSign(s)) {
            if (!TakeOffset(s, 1, zoneMinutes)) {
                return false;
            }
            zoneMinutes = -zoneMinutes;
        }
        return true;
    }
    zoneMinutes = dateNames::ZoneNameMinutes(name).value_or(0);
    if (IsUtcName(name) && AtSign(s)) {
        return TakeOffset(s, 1, zoneMinutes);
    }
    return true;
}

// A fraction of a second, which is dropped; a point or comma must have digits after it.
bool SkipFractionOfSecond(TextScanner& s) {
    return !(s.TakeChar('.') || s.TakeChar(',')) || s.SkipDigits() > 0;
}

// hh:mm, then optionally :ss and a fraction of a second, which is dropped (Atom feeds written by
// databases carry milliseconds: 2002-09-07T10:00:00.250+02:00).
bool TakeTime(TextScanner& s, std::size_t minHourDigits, Fields& f) {
    if (!s.TakeNumber(minHourDigits, 2, f.hour) || !s.TakeChar(':') || !s.TakeNumber(2, 2, f.minute)) {
        return false;
    }
    if (s.TakeChar(':')) {
        if (!s.TakeNumber(2, 2, f.second)) {
            return false;
        }
        if (!SkipFractionOfSecond(s)) {
            return false;
        }
    }
    return true;
}

// What may follow the time: blanks, a zone, and an RFC 2822 comment such as "(CEST)" that mail
// programs add after the offset.
bool TakeZoneAndComment(TextScanner& s, Fields& f) {
    s.SkipBlanks();
    if (!s.AtEnd() && s.Peek() != '(') {
        if (!TakeZone(s, f.zoneMinutes)) {
            return false;
        }
        s.SkipBlanks();
    }
    if (s.TakeChar('(')) {
        return !s.Rest().empty() && s.Rest().back() == ')';
    }
    return s.AtEnd();
}

// What may follow the year of a date with a month name: a time, which some feeds leave out, then
// the zone and comment.
bool TakeTimeAndZone(TextScanner& s, Fields& f) {
    s.SkipBlanks();
    if (IsDigit(s.Peek()) && !TakeTime(s, 1, f)) {
        return false;
    }
    return TakeZoneAndComment(s, f);
}

// ISO 8601's basic format after its eight date digits, as calendar services write it:
// 20031231T235959Z. The time must follow: eight digits alone could be any number.
std::optional<Fields> ReadBasicISO8601(TextScanner& s, int date) {
    Fields f;
    f.year = date / 10000;
    f.month = date / 100 % 100;
    f.day = date % 100;
    int time = 0;
    std::size_t digits = 0;
    if ((!s.TakeChar('T') && !s.TakeChar('t')) || !s.TakeNumber(4, 6, time, &digits) || digits == 5) {
        return std::nullopt;
    }
    if (digits == 6) {
        f.hour = time / 10000;
        f.minute = time / 100 % 100;
        f.second = time % 100;
    } else {
        f.hour = time / 100;
        f.minute = time % 100;
    }
    if (!SkipFractionOfSecond(s)) {
        return std::nullopt;
    }
    if (!TakeZoneAndComment(s, f)) {
        return std::nullopt;
    }
    return f;
}

std::optional<Fields> ReadISO8601(std::string_view text) {
    TextScanner s(text);
    Fields f;
    int basicDate = 0;
    if (s.TakeNumber(8, 8, basicDate)) {
        return ReadBasicISO8601(s, basicDate);
    }
    // W3C-DTF also allows a year alone and a year and month, which stand for their first moment.
    if (!s.TakeNumber(4, 4, f.year)) {
        return std::nullopt;
    }
    if (s.AtEnd()) {
        return f;
    }
    if (!s.TakeChar('-') || !s.TakeNumber(2, 2, f.month)) {
        return std::nullopt;
    }
    if (s.AtEnd()) {
        return f;
    }
    if (!s.TakeChar('-') || !s.TakeNumber(2, 2, f.day)) {
        return std::nullopt;
    }
    if (s.AtEnd()) {
        return f;
    }
    // Some feeds use a lower-case "t" or a blank where the standard wants "T".
    if (!s.TakeChar('T') && !s.TakeChar('t') && s.SkipBlanks() == 0) {
        return std::nullopt;
    }
    if (!TakeTime(s, 2, f) || !TakeZoneAndComment(s, f)) {
        return std::nullopt;
    }
    return f;
}

// Between day, month and year: blanks, or the dash of the older RFC 850 form (07-Sep-02).
bool SkipDateSeparator(TextScanner& s) {
    return s.SkipBlanks() > 0 || s.TakeChar('-');
}

// The day name is there for people only and is never compared with the date; some feeds leave
// out the comma, others the whole name, others write it in full or abbreviated with a dot in
// their own language ("lun., 14 déc. 2026").
void SkipDayName(TextScanner& s) {
    if (!s.TakeWord().empty()) {
        s.TakeChar('.');
        s.SkipBlanks();
        s.TakeChar(',');
        s.SkipBlanks();
    }
}

// A month name, abbreviated with a dot or not; 0 when the word names no month.
int TakeMonth(TextScanner& s) {
    const int month = dateNames::MonthFromName(s.TakeWord());
    s.TakeChar('.');
    return month;
}

// RFC 2822: two digits 00-49 are 2000-2049, two digits 50-99 and any three digits add 1900.
bool TakeYear(TextScanner& s, Fields& f) {
    std::size_t digits = 0;
    if (!s.TakeNumber(2, 4, f.year, &digits)) {
        return false;
    }
    if (digits == 2 && f.year < 50) {
        f.year += 2000;
    } else if (digits < 4) {
        f.year += 1900;
    }
    return true;
}

// [day name] day[.] month[.][,] year [hh:mm[:ss]] [zone] [(comment)], as RSS and mail write it
// ("Sat, 07 Sep 2002 10:00:00 +0200", "Mo., 14. Dez 2026", "13 Feb, 2012").
std::optional<Fields> ReadRFC822(std::string_view text) {
    TextScanner s(text);
    Fields f;
    SkipDayName(s);
    if (!s.TakeNumber(1, 2, f.day)) {
        return std::nullopt;
    }
    s.TakeChar('.');
    if (!SkipDateSeparator(s)) {
        return std::nullopt;
    }
    f.month = TakeMonth(s);
    s.TakeChar(',');
    if (f.month == 0 || !SkipDateSeparator(s) || !TakeYear(s, f)) {
        return std::nullopt;
    }
    if (!TakeTimeAndZone(s, f)) {
        return std::nullopt;
    }
    return f;
}

// The month before the day: asctime ("Sun Jan  4 16:29:06 2004"), with a zone before the year as
// Java writes it ("Sun Jan 04 16:29:06 PST 2004"), JavaScript's Date.toString() ("Thu Aug 30
// 2012 17:26:16 GMT+0200 (CEST)"), and the month, day and year alone ("Aug 30, 2012").
std::optional<Fields> ReadMonthFirst(std::string_view text) {
    TextScanner s(text);
    Fields f;
    f.month = TakeMonth(s);
    if (f.month == 0) {
        s = TextScanner(text);
        SkipDayName(s);
        f.month = TakeMonth(s);
    }
    if (f.month == 0 || s.SkipBlanks() == 0 || !s.TakeNumber(1, 2, f.day)) {
        return std::nullopt;
    }
    s.TakeChar(',');
    if (s.SkipBlanks() == 0) {
        return std::nullopt;
    }
    if (s.TakeNumber(4, 4, f.year)) {
        if (!TakeTimeAndZone(s, f)) {
            return std::nullopt;
        }
        return f;
    }
    if (!TakeTime(s, 1, f)) {
        return std::nullopt;
    }
    s.SkipBlanks();
    if (!IsDigit(s.Peek()) && (!TakeZone(s, f.zoneMinutes) || s.SkipBlanks() == 0)) {
        return std::nullopt;
    }
    if (!s.TakeNumber(4, 4, f.year)) {
        return std::nullopt;
    }
    s.SkipBlanks();
    if (!s.AtEnd()) {
        return std::nullopt;
    }
    return f;
}

// Every form that is not ISO 8601.
std::optional<Fields> ReadNamedMonth(std::string_view text) {
    std::optional<Fields> fields = ReadRFC822(text);
    if (!fields) {
        fields = ReadMonthFirst(text);
    }
    return fields;
}

std::optional<LocalDateTime> ToLocal(const std::optional<Fields>& fields) {
    if (!fields) {
        return std::nullopt;
    }
    return UTCToLocal(ToUTC(*fields));
}

std::time_t ToTimeT(std::chrono::sys_seconds instant) {
    return static_cast<std::time_t>(instant.time_since_epoch().count());
}

bool BreakDownLocal(std::time_t instant, std::tm& local) {
#ifdef _WIN32
    return localtime_s(&local, &instant) == 0;
#else
    return localtime_r(&instant, &local) != nullptr;
#endif
}

// The instant whose UTC reading is `fields`.
std::time_t FromUTCFields(std::tm& fields) {
#ifdef _WIN32
    return _mkgmtime(&fields);
#else
    return timegm(&fields);
#endif
}

LocalDateTime UTCFields(std::chrono::sys_seconds instant) {
    using namespace std::chrono;
    const sys_days date = floor<days>(instant);
    const year_month_day calendar{date};
    const hh_mm_ss time{instant - date};
    const int year = static_cast<int>(calendar.year());
    const int month = static_cast<int>(static_cast<unsigned>(calendar.month()));
    const int day = static_cast<int>(static_cast<unsigned>(calendar.day()));
    return {year,
            month,
            day,
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count())};
}

} // namespace

std::optional<LocalDateTime> ParseFeedDate(std::string_view text) {
    text = TrimBlanks(text);
    if (text.size() >= 11 && text[10] == 'T') {
        return ToLocal(ReadISO8601(text));
    }
    std::optional<Fields> fields = ReadNamedMonth(text);
    if (!fields) {
        // The ISO reader wants digits at the front and refuses anything else at once.
        fields = ReadISO8601(text);
    }
    return ToLocal(fields);
}

std::optional<LocalDateTime> ParseISO8601Date(std::string_view text) {
    return ToLocal(ReadISO8601(TrimBlanks(text)));
}

std::optional<LocalDateTime> ParseRFC822Date(std::string_view text) {
    return ToLocal(ReadNamedMonth(TrimBlanks(text)));
}

LocalDateTime UTCToLocal(std::chrono::sys_seconds utc) {
    std::tm local{};
    if (!BreakDownLocal(ToTimeT(utc), local)) {
        // Only instants the C library cannot represent get here (before 1970 on Windows).
        return UTCFields(utc);
    }
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::chrono::seconds LocalUTCOffset(std::chrono::sys_seconds at) {
    const std::time_t instant = ToTimeT(at);
    std::tm local{};
    if (!BreakDownLocal(instant, local)) {
        return std::chrono::seconds{0};
    }
    // Reading the local fields back as if they were UTC gives the instant shifted by the offset.
    return std::chrono::seconds{FromUTCFields(local) - instant};
}

LocalDateTime LocalNow() {
    return UTCToLocal(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

} // namespace tamsik::modTimeZone
