#pragma once

#include <ostream>

#include "support/core/LocalDateTime.h"

namespace tamsik {

// Failure messages show dates as they read, not as bytes.
inline void PrintTo(const LocalDateTime& date, std::ostream* out) {
    *out << date.year << '-' << date.month << '-' << date.day << ' ' << date.hour << ':' << date.minute << ':'
         << date.second;
}

} // namespace tamsik
