/*
 * Builds the line that credits an item, testing the author first so that a date alone yields
 * nothing, and adding the date only if it parses.
 */
#include "reading/core/AuthorLine.h"

#include "support/core/GeneralDate.h"
#include "support/core/LocalDateTime.h"
#include "support/core/modTimeZone.h"

namespace tamsik {

std::optional<std::string> AuthorLine(std::string_view author, std::string_view pubDate) {
    if (author.empty()) {
        return std::nullopt;
    }
    std::string line = "Par " + std::string(author);
    if (const std::optional<LocalDateTime> date = modTimeZone::ParseFeedDate(pubDate)) {
        line += " le " + FormatGeneralDate(*date);
    }
    return line;
}

} // namespace tamsik
