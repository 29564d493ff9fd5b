#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// The author line of an item's page and mail text: "Par AUTHOR le DATE", the date in the general
// date form; "Par AUTHOR" alone when the date is missing or is no date ("demain", "TBA"), so that
// the author is not lost with it; nothing without an author.
std::optional<std::string> AuthorLine(std::string_view author, std::string_view pubDate);

} // namespace tamsik
