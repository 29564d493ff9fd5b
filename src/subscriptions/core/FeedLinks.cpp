/*
 * Walks the parsed tree of a page and keeps the link elements whose rel, type and href all
 * qualify. The base address is worked out once, before the walk, and serves every href. The result
 * list doubles as the record of addresses already met. A page that gives no document yields an
 * empty list.
 */
#include "subscriptions/core/FeedLinks.h"

#include <algorithm>
#include <array>
#include <optional>

#include "subscriptions/core/HtmlPageLinks.h"
#include "support/core/Xml.h"

namespace tamsik {
namespace {

constexpr std::array<std::string_view, 3> kFeedTypes = {"application/rss+xml", "application/atom+xml",
                                                        "application/rdf+xml"};

// Some servers' pages carry parameters in the type ("application/rss+xml; charset=utf-8").
bool IsFeedType(std::string_view type) {
    // With no ";" the find gives npos and the whole type is kept. "Application/RSS+XML ;
    // charset=utf-8" is cut at the ";", trimmed and lowered, and so matches the table.
    const std::string mediaType = LowerAscii(TrimmedHtmlSpaces(type.substr(0, type.find(';'))));
    return std::find(kFeedTypes.begin(), kFeedTypes.end(), mediaType) != kFeedTypes.end();
}

} // namespace

std::vector<FeedLink> FeedLinksInPage(std::string_view html, std::string_view pageAddress) {
    std::vector<FeedLink> links;
    const XmlDocPtr doc = ParseHtmlPage(html);
    if (!doc) {
        return links;
    }
    const std::string base = PageBaseAddress(doc.get(), pageAddress);
    ForEachElement(doc->children, [&](xmlNode* element) {
        if (!IsElement(element, "link")) {
            return;
        }
        const std::optional<std::string> rel = Attribute(element, "rel");
        const std::optional<std::string> type = Attribute(element, "type");
        const std::optional<std::string> href = Attribute(element, "href");
        if (!rel || !type || !href || !HasRelWord(*rel, "alternate") || !IsFeedType(*type) ||
            TrimmedHtmlSpaces(*href).empty()) {
            return;
        }
        const std::optional<std::string> url = ResolvedWebAddress(*href, base);
        // Compared after resolving, so a relative and an absolute href to one feed count as the
        // same.
        if (!url ||
            std::any_of(links.begin(), links.end(), [&](const FeedLink& l) { return l.url == *url; })) {
            return;
        }
        const std::string title(TrimmedHtmlSpaces(Attribute(element, "title").value_or(std::string())));
        links.push_back({title.empty() ? *url : title, *url});
    });
    return links;
}

} // namespace tamsik
