#pragma once

#include <optional>
#include <string_view>

// The words of dates: month names and zone names, as feeds write them.
namespace tamsik::dateNames {

// 1 to 12 for a month named in English, French, German or Spanish, in full, abbreviated, or by
// any start of its name of at least three letters ("Sep", "sept.", "déc", "März", "dic"), in any
// case and with or without its accents; 0 for anything else, and for a start that two months
// share ("jui" is juin and juillet).
int MonthFromName(std::string_view name);

// The offset east of UTC, in minutes, of a zone that one name names without doubt: UT, UTC, GMT
// and Z, the zones of Western, Central and Eastern Europe with their summer times (WET, WEST,
// BST, CET, CEST, MET, MEST, EET, EEST) and those of North America (EST, EDT, CST, CDT, MST,
// MDT, PST, PDT, AKST, AKDT, HST). Nothing for any other name.
std::optional<int> ZoneNameMinutes(std::string_view name);

} // namespace tamsik::dateNames
