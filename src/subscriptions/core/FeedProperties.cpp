/*
 * Fills the values of a properties dialog from a parsed feed, and converts a cache period between
 * its stored 16-bit number and the page's text and checkbox. The sign links the two conversions:
 * ShowCachePeriod moves it into the checkbox, and StoredCachePeriod puts it back when the box is
 * checked. The functions share no state, so they need no order of calls.
 */
#include "subscriptions/core/FeedProperties.h"

#include <charconv>
#include <cstdlib>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/HtmlText.h"

namespace tamsik {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBlanks = " \t";
// The most days a never-deleting period can hold: -32768 is the lowest 16-bit period.
constexpr long kMostNeverDeletedDays = 32768;

// The result is a view into `text`. Blank-only text has to leave early, since substr throws when
// its start is npos.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

FeedProperties PropertiesOfFeed(const FeedDocument& feed) {
    FeedProperties properties;
    properties.title = feed.title();
    properties.site = feed.link();
    // The description is HTML; the dialog shows text.
    properties.description = HtmlToText(feed.description());
    properties.version = FeedFormatName(feed.format());
    properties.language = feed.language();
    properties.managingEditor = feed.managingEditor();
    properties.webMaster = feed.webMaster();
    properties.copyright = feed.copyright();
    properties.interval = feed.ttl();
    properties.extensions = ExtensionNames({.content = feed.usesContentModule(),
                                            .wellFormedWeb = feed.usesWellFormedWeb(),
                                            .dublinCore = feed.usesDublinCore(),
                                            .itunes = feed.usesItunes()});
    return properties;
}

std::string ExtensionNames(const FeedExtensions& extensions) {
    std::string names;
    // The order of the calls below is the order of the names; with no extension used the text
    // stays empty.
    const auto add = [&names](bool used, std::string_view name) {
        if (used) {
            names.append(name).append(kLineEnd);
        }
    };
    add(extensions.content, "content");
    add(extensions.wellFormedWeb, "wfw");
    add(extensions.dublinCore, "dc");
    add(extensions.itunes, "itunes");
    return names;
}

ShownCachePeriod ShowCachePeriod(std::int16_t period) {
    // In int, so that -32768 shows as 32768 rather than overflowing.
    return {std::to_string(std::abs(int{period})), period < 0};
}

std::optional<std::string> StoredCachePeriod(std::string_view days, bool neverDelete) {
    if (!neverDelete) {
        return std::string(days);
    }
    const std::string_view number = Trimmed(days);
    // from_chars reads a minus sign, so without the digit test "-7" would pass and be negated into
    // "7", which no longer means never delete.
    if (number.empty() || number.front() < '0' || number.front() > '9') {
        return std::nullopt;
    }
    long value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text must be consumed, or "7x" would count as 7. 32768 passes and becomes
    // "-32768"; 32769 is refused.
    if (error != std::errc() || end != number.data() + number.size() || value > kMostNeverDeletedDays) {
        return std::nullopt;
    }
    return std::to_string(-value);
}

} // namespace tamsik
