#include "subscriptions/core/SiteIconLink.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <vector>

#include "subscriptions/core/HtmlPageLinks.h"
#include "support/core/Xml.h"

namespace tamsik {
namespace {

constexpr std::string_view kSpaces = " \t\r\n\f";

std::optional<int> Number(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        return std::nullopt;
    }
    return value;
}

// One size of `sizes`, "32x32" or "32X32"; its larger side, since a few sites declare oblong
// pictures. "any" (a drawing) and anything unreadable declare no size.
std::optional<int> DeclaredSize(std::string_view token) {
    const std::size_t x = token.find_first_of("xX");
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> width = Number(token.substr(0, x));
    const std::optional<int> height = Number(token.substr(x + 1));
    if (!width || !height || *width <= 0 || *height <= 0) {
        return std::nullopt;
    }
    return std::max(*width, *height);
}

// The largest size `sizes` declares up to the limit; 0 for none.
int FittingSize(std::string_view sizes) {
    int best = 0;
    std::size_t start = 0;
    while ((start = sizes.find_first_not_of(kSpaces, start)) != std::string_view::npos) {
        const std::size_t end = std::min(sizes.find_first_of(kSpaces, start), sizes.size());
        if (const std::optional<int> size = DeclaredSize(sizes.substr(start, end - start));
            size && *size <= kLargestSiteIconSize) {
            best = std::max(best, *size);
        }
        start = end;
    }
    return best;
}

struct IconLink {
    std::string address;
    int size = 0; // 0: no fitting size declared
};

} // namespace

std::optional<std::string> AnnouncedIconAddress(std::string_view html, std::string_view pageAddress) {
    const XmlDocPtr doc = ParseHtmlPage(html);
    if (!doc) {
        return std::nullopt;
    }
    const std::string base = PageBaseAddress(doc.get(), pageAddress);
    std::vector<IconLink> links;
    ForEachElement(doc->children, [&](xmlNode* element) {
        if (!IsElement(element, "link")) {
            return;
        }
        const std::optional<std::string> rel = Attribute(element, "rel");
        const std::optional<std::string> href = Attribute(element, "href");
        // "shortcut icon" carries the word "icon" too; "apple-touch-icon" is another word.
        if (!rel || !href || !HasRelWord(*rel, "icon") || TrimmedHtmlSpaces(*href).empty()) {
            return;
        }
        if (std::optional<std::string> address = ResolvedWebAddress(*href, base)) {
            links.push_back({std::move(*address), FittingSize(Attribute(element, "sizes").value_or(""))});
        }
    });
    if (links.empty()) {
        return std::nullopt;
    }
    // max_element keeps the first of equals; with no size declared every link has 0.
    const auto chosen = std::max_element(
        links.begin(), links.end(), [](const IconLink& a, const IconLink& b) { return a.size < b.size; });
    return chosen->address;
}

std::optional<std::string> FaviconAddress(std::string_view homePage) {
    const std::string page(TrimmedHtmlSpaces(homePage));
    if (!ResolvedWebAddress(page, {})) {
        return std::nullopt;
    }
    return ResolvedWebAddress("/favicon.ico", page);
}

} // namespace tamsik
