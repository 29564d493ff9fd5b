/*
 * Turns a LocalDateTime into fixed-form text and back without consulting a locale. Formatting
 * fills a stack buffer number by number, each PutNumber call returning where the next write goes,
 * and does not check that the date exists. Parsing takes the text from left to right through one
 * TextScanner, so the order of the conditions is the order of the fields, and checks the calendar
 * last.
 */
#include "support/core/GeneralDate.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <iterator>

#include "support/core/TextScanner.h"

namespace tamsik {
namespace {

// Writes `value` in decimal with at least `width` digits, zeros in front.
char* PutNumber(char* out, int value, int width) {
    // Widened before the sign is dropped, as the lowest int has no positive counterpart in int.
    long long magnitude = value;
    if (magnitude < 0) {
        *out++ = '-';
        magnitude = -magnitude;
    }
    char digits[24];
    const char* const last = std::to_chars(std::begin(digits), std::end(digits), magnitude).ptr;
    // The sign is not counted in the width: -5 with a width of 2 gives "-05".
    for (auto length = last - digits; length < width; ++length) {
        *out++ = '0';
    }
    return std::copy(static_cast<const char*>(digits), last, out);
}

bool Exists(const LocalDateTime& date) {
    const std::chrono::year_month_day calendar{std::chrono::year{date.year},
                                               std::chrono::month{static_cast<unsigned>(date.month)},
                                               std::chrono::day{static_cast<unsigned>(date.day)}};
    // The calendar check knows month lengths and leap years: 29/02/2004 passes, 29/02/2003 does
    // not. Year 0 is valid to std::chrono, so it is excluded separately.
    return date.year >= 1 && calendar.ok() && date.hour <= 23 && date.minute <= 59 && date.second <= 59;
}

} // namespace

std::string FormatGeneralDate(const LocalDateTime& date) {
    // Six numbers of at most eleven characters each and five separators.
    char buffer[6 * 11 + 5];
    char* out = buffer;
    out = PutNumber(out, date.day, 2);
    *out++ = '/';
    out = PutNumber(out, date.month, 2);
    *out++ = '/';
    out = PutNumber(out, date.year, 4);
    // One second past midnight is enough to write all three time fields.
    if (date.hour != 0 || date.minute != 0 || date.second != 0) {
        *out++ = ' ';
        out = PutNumber(out, date.hour, 2);
        *out++ = ':';
        out = PutNumber(out, date.minute, 2);
        *out++ = ':';
        out = PutNumber(out, date.second, 2);
    }
    return std::string(buffer, out);
}

std::optional<LocalDateTime> ParseGeneralDate(std::string_view text) {
    TextScanner s(TrimBlanks(text));
    LocalDateTime date;
    if (!s.TakeNumber(1, 2, date.day) || !s.TakeChar('/') || !s.TakeNumber(1, 2, date.month) ||
        !s.TakeChar('/') || !s.TakeNumber(4, 4, date.year)) {
        return std::nullopt;
    }
    // A text that ends after the year keeps the zero time fields of a new LocalDateTime, which is
    // midnight.
    if (!s.AtEnd()) {
        if (s.SkipBlanks() == 0 || !s.TakeNumber(1, 2, date.hour) || !s.TakeChar(':') ||
            !s.TakeNumber(2, 2, date.minute) || !s.TakeChar(':') || !s.TakeNumber(2, 2, date.second) ||
            !s.AtEnd()) {
            return std::nullopt;
        }
    }
    if (!Exists(date)) {
        return std::nullopt;
    }
    return date;
}

} // namespace tamsik
