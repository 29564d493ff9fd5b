#include "reading/core/modTimeZone.h"

#include <array>
#include <cstddef>
#include <ctime>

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

// 1 to 12 for an English month name, its abbreviation, or any start of the name of at least three
// letters ("Sep", "Sept", "September"), in any case; 0 otherwise.
int MonthFromName(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kNames = {
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    if (name.size() < 3) {
        return 0;
    }
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name.size() <= kNames[i].size() && EqualsIgnoringCase(name, kNames[i].substr(0, name.size()))) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

// The offset of a zone name. RFC 822 names UT, GMT and Z for UTC and eight North American zones.
// Its one-letter military zones were published with the wrong sign, so RFC 2822 says they tell
// nothing; other names (CET, or IST, which stands for three different zones) cannot be trusted
// either. Both count as UTC.
int ZoneNameMinutes(std::string_view name) {
    struct ZoneName {
        std::string_view name;
        int minutes;
    };
    static constexpr std::array<ZoneName, 8> kNames = {{{"est", -5 * 60},
                                                        {"edt", -4 * 60},
                                                        {"cst", -6 * 60},
                                                        {"cdt", -5 * 60},
                                                        {"mst", -7 * 60},
                                                        {"mdt", -6 * 60},
                                                        {"pst", -8 * 60},
                                                        {"pdt", -7 * 60}}};
    for (const ZoneName& zone : kNames) {
        if (EqualsIgnoringCase(name, zone.name)) {
            return zone.minutes;
        }
    }
    return 0;
}

// +hhmm, +hh:mm (RFC dates written with the ISO colon are common), +hh, or a zone name. A sign
// followed by anything else is refused rather than guessed at.
bool TakeZone(TextScanner& s, int& zoneMinutes) {
    const char sign = s.Peek();
    if (sign == '+' || sign == '-') {
        s.TakeChar(sign);
        int hours = 0;
        int minutes = 0;
        int both = 0;
        if (s.TakeNumber(4, 4, both)) {
            hours = both / 100;
            minutes = both % 100;
        } else if (s.TakeNumber(2, 2, hours)) {
            if (s.TakeChar(':') && !s.TakeNumber(2, 2, minutes)) {
                return false;
            }
        } else {
            return false;
        }
        zoneMinutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
        return true;
    }
    const std::string_view name = s.TakeLetters();
    if (name.empty()) {
        return false;
    }
    zoneMinutes = ZoneNameMinutes(name);
    return true;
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
        if ((s.TakeChar('.') || s.TakeChar(',')) && s.SkipDigits() == 0) {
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

std::optional<Fields> ReadISO8601(std::string_view text) {
    TextScanner s(text);
    Fields f;
    if (!s.TakeNumber(4, 4, f.year) || !s.TakeChar('-') || !s.TakeNumber(2, 2, f.month) || !s.TakeChar('-') ||
        !s.TakeNumber(2, 2, f.day)) {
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

std::optional<Fields> ReadRFC822(std::string_view text) {
    TextScanner s(text);
    Fields f;
    // The day name is there for people only and is never compared with the date; some feeds leave
    // out the comma, others the whole name, others write it in full.
    if (!s.TakeLetters().empty()) {
        s.SkipBlanks();
        s.TakeChar(',');
        s.SkipBlanks();
    }
    if (!s.TakeNumber(1, 2, f.day) || !SkipDateSeparator(s)) {
        return std::nullopt;
    }
    f.month = MonthFromName(s.TakeLetters());
    if (f.month == 0 || !SkipDateSeparator(s)) {
        return std::nullopt;
    }
    std::size_t yearDigits = 0;
    if (!s.TakeNumber(2, 4, f.year, &yearDigits)) {
        return std::nullopt;
    }
    // RFC 2822: two digits 00-49 are 2000-2049, two digits 50-99 and any three digits add 1900.
    if (yearDigits == 2 && f.year < 50) {
        f.year += 2000;
    } else if (yearDigits < 4) {
        f.year += 1900;
    }
    // Some feeds give the day alone, without a time.
    s.SkipBlanks();
    if (IsDigit(s.Peek()) && !TakeTime(s, 1, f)) {
        return std::nullopt;
    }
    if (!TakeZoneAndComment(s, f)) {
        return std::nullopt;
    }
    return f;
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
    std::optional<Fields> fields = ReadRFC822(text);
    if (!fields) {
        // The ISO reader wants YYYY-MM-DD at the front and refuses anything else at once.
        fields = ReadISO8601(text);
    }
    return ToLocal(fields);
}

std::optional<LocalDateTime> ParseISO8601Date(std::string_view text) {
    return ToLocal(ReadISO8601(TrimBlanks(text)));
}

std::optional<LocalDateTime> ParseRFC822Date(std::string_view text) {
    return ToLocal(ReadRFC822(TrimBlanks(text)));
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
