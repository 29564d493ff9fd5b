#pragma once

#include <compare>

namespace tamsik {

// A calendar date and time of day on the user's local clock, to the second. It carries no zone.
// Values compare the way the dates read, field by field from the year down, so a list sorted on
// them is in date order.
struct LocalDateTime {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 31
    int hour = 0;  // 0 to 23
    int minute = 0;
    int second = 0;

    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads the defaulted comparison
    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

} // namespace tamsik
