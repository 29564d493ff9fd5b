#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "support/core/LocalDateTime.h"

// Feed dates, turned from the text a feed carries into the user's local date and time. RSS writes
// the RFC 822 form ("Sat, 07 Sep 2002 10:00:00 +0200"), RDF and Atom the ISO 8601 / W3C form
// ("2002-09-07T10:00:00+02:00").
//
// Every function is pure and keeps no state. The local clock is the C library's time zone (TZ),
// asked at each conversion for the offset in force at the instant being converted, so a winter
// date read in summer still gets the winter offset. A text that is no date at all gives nothing:
// callers show an empty cell, and nothing sorts before every date.
namespace tamsik::modTimeZone {

// The entry point for item dates. Trims blanks, tabs and line breaks, then reads the ISO form when
// the 11th character is "T" and the RFC form otherwise; a text the RFC reader refuses is read as
// ISO when it can be ("2002-09-07", "2002-09-07 10:00:00").
std::optional<LocalDateTime> ParseFeedDate(std::string_view text);

// YYYY-MM-DD, then optionally "T" (or "t", or blanks), hh:mm, :ss, a fraction of a second and a
// zone: Z, +hh:mm, +hhmm, +hh, or a zone name as in the RFC form. Without a zone the time is UTC;
// a date alone is midnight UTC.
std::optional<LocalDateTime> ParseISO8601Date(std::string_view text);

// [day name[,]] day month year [hh:mm[:ss]] [zone] [(comment)], the day name never checked, the
// month an English name or abbreviation in any case, a two-digit year read as RFC 2822 says
// (00-49 is 2000-2049, 50-99 is 1950-1999). Zones: +hhmm, -hhmm, +hh:mm, UT, GMT, Z and the
// North American EST, EDT, CST, CDT, MST, MDT, PST, PDT; any other name is taken as UTC.
std::optional<LocalDateTime> ParseRFC822Date(std::string_view text);

// The local date and time at a UTC instant.
LocalDateTime UTCToLocal(std::chrono::sys_seconds utc);

// Local time minus UTC, as in force at the instant `at` (daylight saving time included).
std::chrono::seconds LocalUTCOffset(std::chrono::sys_seconds at);

// The local date and time now.
LocalDateTime LocalNow();

} // namespace tamsik::modTimeZone
