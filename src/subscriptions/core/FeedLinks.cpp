#include "subscriptions/core/FeedLinks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include "support/core/Xml.h"

namespace tamsik {
namespace {

constexpr std::array<std::string_view, 3> kFeedTypes = {"application/rss+xml", "application/atom+xml",
                                                        "application/rdf+xml"};
constexpr std::string_view kSpaces = " \t\r\n\f";

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerAscii);
    return lowered;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

// rel holds a list of words separated by spaces ("alternate feed"), in any case.
bool HasAlternate(std::string_view rel) {
    std::size_t start = 0;
    while ((start = rel.find_first_not_of(kSpaces, start)) != std::string_view::npos) {
        const std::size_t end = std::min(rel.find_first_of(kSpaces, start), rel.size());
        if (Lower(rel.substr(start, end - start)) == "alternate") {
            return true;
        }
        start = end;
    }
    return false;
}

// Some servers' pages carry parameters in the type ("application/rss+xml; charset=utf-8").
bool IsFeedType(std::string_view type) {
    const std::string mediaType = Lower(Trimmed(type.substr(0, type.find(';'))));
    return std::find(kFeedTypes.begin(), kFeedTypes.end(), mediaType) != kFeedTypes.end();
}

std::optional<std::string> Resolved(std::string_view reference, const std::string& base) {
    const std::string ref(Trimmed(reference));
    const XmlCharPtr built(
        xmlBuildURI(reinterpret_cast<const xmlChar*>(ref.c_str()),
                    base.empty() ? nullptr : reinterpret_cast<const xmlChar*>(base.c_str())));
    if (!built) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(built.get()));
}

// The address box takes only "http://" and "https://" as written; a scheme in capitals, which
// pages do carry, is written in lower case.
std::optional<std::string> WebAddress(std::string address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string scheme = Lower(std::string_view(address).substr(0, colon));
    if ((scheme != "http" && scheme != "https") || address.compare(colon, 3, "://") != 0 ||
        address.size() == colon + 3) {
        return std::nullopt;
    }
    address.replace(0, colon, scheme);
    return address;
}

template <typename Visit>
void ForEachElement(xmlNode* node, const Visit& visit) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            visit(node);
        }
        ForEachElement(node->children, visit);
    }
}

} // namespace

std::vector<FeedLink> FeedLinksInPage(std::string_view html, std::string_view pageAddress) {
    std::vector<FeedLink> links;
    if (html.empty() || html.size() > static_cast<std::size_t>(INT_MAX)) {
        return links;
    }
    constexpr int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    const XmlDocPtr doc(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, nullptr, options));
    if (!doc) {
        return links;
    }

    // The first <base href> decides for every link, wherever it stands.
    std::string base(pageAddress);
    bool baseSeen = false;
    ForEachElement(doc->children, [&](xmlNode* element) {
        if (!baseSeen && IsElement(element, "base")) {
            if (const std::optional<std::string> href = Attribute(element, "href")) {
                baseSeen = true;
                base = Resolved(*href, std::string(pageAddress)).value_or(std::string(pageAddress));
            }
        }
    });

    ForEachElement(doc->children, [&](xmlNode* element) {
        if (!IsElement(element, "link")) {
            return;
        }
        const std::optional<std::string> rel = Attribute(element, "rel");
        const std::optional<std::string> type = Attribute(element, "type");
        const std::optional<std::string> href = Attribute(element, "href");
        if (!rel || !type || !href || !HasAlternate(*rel) || !IsFeedType(*type) || Trimmed(*href).empty()) {
            return;
        }
        std::optional<std::string> url = Resolved(*href, base);
        if (url) {
            url = WebAddress(std::move(*url));
        }
        if (!url ||
            std::any_of(links.begin(), links.end(), [&](const FeedLink& l) { return l.url == *url; })) {
            return;
        }
        const std::string title(Trimmed(Attribute(element, "title").value_or(std::string())));
        links.push_back({title.empty() ? *url : title, *url});
    });
    return links;
}

} // namespace tamsik
