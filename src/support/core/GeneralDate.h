#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/core/LocalDateTime.h"

namespace tamsik {

// The program's general date form, the one the French interface shows and feeds.xml stores:
// day/month/four-digit year, a blank and the 24-hour time ("07/09/2002 02:00:01"), and the date
// alone ("07/09/2002") at exactly midnight. The form is fixed whatever the machine's locale, so a
// file written on one machine reads back the same on any other.
std::string FormatGeneralDate(const LocalDateTime& date);

// Reads either shape back. Files written by older versions under other regional settings may hold
// one-digit days, months or hours ("7/9/2002 2:00:01"); these are accepted, as are surrounding
// blanks. Anything else, and dates that do not exist (31/04/2002, 07/09/2002 24:00:00), give
// nothing.
[[nodiscard]] std::optional<LocalDateTime> ParseGeneralDate(std::string_view text);

} // namespace tamsik
