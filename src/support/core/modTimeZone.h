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
// the 11th character is "T", and otherwise the forms with a month name, then the ISO form.
[[nodiscard]] std::optional<LocalDateTime> ParseFeedDate(std::string_view text);

// YYYY-MM-DD, then optionally "T" (or "t", or blanks), hh:mm, :ss, a fraction of a second and a
// zone: Z, +hh:mm, +hhmm, +hh, or a zone name as in the RFC form. Without a zone the time is UTC;
// a date alone is midnight UTC. The W3C-DTF reduced forms YYYY-MM and YYYY stand for their first
// moment in UTC; the basic form YYYYMMDDThhmm[ss] with a zone is read too.
std::optional<LocalDateTime> ParseISO8601Date(std::string_view text);

// Every form with a month name. The RFC form: [day name[.][,]] day[.] month[.][,] year [hh:mm[:ss]]
// [zone] [(comment)], the day name never checked, a two-digit year read as RFC 2822 says (00-49
// is 2000-2049, 50-99 is 1950-1999). The month first: asctime ("Sun Jan  4 16:29:06 2004"), with
// a zone before the year ("Sun Jan 04 16:29:06 PST 2004"), JavaScript's Date.toString() ("Thu
// Aug 30 2012 17:26:16 GMT+0200 (CEST)"), or "Aug 30, 2012". Month and day names may be English,
// French, German or Spanish. Zones: +hhmm, -hhmm, +hh:mm, a name of UTC with or without an offset
// ("GMT+02:00", "UTC-5"), Etc/GMT and its offsets, and the names of `dateNames::ZoneNameMinutes`;
// any other name is taken as UTC.
std::optional<LocalDateTime> ParseRFC822Date(std::string_view text);

// The local date and time at a UTC instant.
LocalDateTime UTCToLocal(std::chrono::sys_seconds utc);

// Local time minus UTC, as in force at the instant `at` (daylight saving time included).
std::chrono::seconds LocalUTCOffset(std::chrono::sys_seconds at);

// The local date and time now.
LocalDateTime LocalNow();

} // namespace tamsik::modTimeZone
