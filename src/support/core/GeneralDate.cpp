#include "support/core/GeneralDate.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <iterator>

namespace tamsik {
namespace {

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Writes `value` in decimal with at least `width` digits, zeros in front.
char* PutNumber(char* out, int value, int width) {
    long long magnitude = value;
    if (magnitude < 0) {
        *out++ = '-';
        magnitude = -magnitude;
    }
    char digits[24];
    const char* const last = std::to_chars(std::begin(digits), std::end(digits), magnitude).ptr;
    for (auto length = last - digits; length < width; ++length) {
        *out++ = '0';
    }
    return std::copy(static_cast<const char*>(digits), last, out);
}

// Reads a run of `minDigits` to `maxDigits` decimal digits at the front of `text`; a longer run is
// refused rather than split.
bool TakeNumber(std::string_view& text, std::size_t minDigits, std::size_t maxDigits, int& value) {
    std::size_t count = 0;
    while (count < text.size() && IsDigit(text[count])) {
        ++count;
    }
    if (count < minDigits || count > maxDigits) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return true;
}

bool TakeChar(std::string_view& text, char expected) {
    if (text.empty() || text.front() != expected) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

bool Exists(const LocalDateTime& date) {
    const std::chrono::year_month_day calendar{std::chrono::year{date.year},
                                               std::chrono::month{static_cast<unsigned>(date.month)},
                                               std::chrono::day{static_cast<unsigned>(date.day)}};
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
    text = TrimBlanks(text);
    LocalDateTime date;
    if (!TakeNumber(text, 1, 2, date.day) || !TakeChar(text, '/') || !TakeNumber(text, 1, 2, date.month) ||
        !TakeChar(text, '/') || !TakeNumber(text, 4, 4, date.year)) {
        return std::nullopt;
    }
    if (!text.empty()) {
        if (!IsBlank(text.front())) {
            return std::nullopt;
        }
        text = TrimBlanks(text);
        if (!TakeNumber(text, 1, 2, date.hour) || !TakeChar(text, ':') ||
            !TakeNumber(text, 2, 2, date.minute) || !TakeChar(text, ':') ||
            !TakeNumber(text, 2, 2, date.second) || !text.empty()) {
            return std::nullopt;
        }
    }
    if (!Exists(date)) {
        return std::nullopt;
    }
    return date;
}

} // namespace tamsik
