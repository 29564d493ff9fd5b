/*
 * Parses web pages and turns the references found in them into absolute http or https addresses.
 * The tree from ParseHtmlPage goes to PageBaseAddress, whose result serves as the base for
 * ResolvedWebAddress; both resolve through the same helper, which trims the reference first. The
 * text helpers treat letters as ASCII and keep no state.
 */
#include "subscriptions/core/HtmlPageLinks.h"

#include <algorithm>
#include <climits>

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

namespace tamsik {
namespace {

constexpr std::string_view kSpaces = " \t\r\n\f";

// Unlike std::tolower this ignores the locale, and the bytes of UTF-8 characters past ASCII come
// through unchanged.
char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::optional<std::string> Resolved(std::string_view reference, const std::string& base) {
    // Copied into a string because libxml2 needs a terminating NUL, which a view does not promise.
    const std::string ref(TrimmedHtmlSpaces(reference));
    const XmlCharPtr built(
        xmlBuildURI(reinterpret_cast<const xmlChar*>(ref.c_str()),
                    base.empty() ? nullptr : reinterpret_cast<const xmlChar*>(base.c_str())));
    if (!built) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(built.get()));
}

} // namespace

XmlDocPtr ParseHtmlPage(std::string_view html) {
    if (html.empty() || html.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    constexpr int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    return XmlDocPtr(htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, nullptr, options));
}

std::string PageBaseAddress(xmlDoc* page, std::string_view pageAddress) {
    std::string base(pageAddress);
    bool baseSeen = false;
    // The walk cannot be stopped early, so `baseSeen` makes it pass over later bases. A base
    // without an href does not count as the first.
    ForEachElement(page->children, [&](xmlNode* element) {
        if (!baseSeen && IsElement(element, "base")) {
            if (const std::optional<std::string> href = Attribute(element, "href")) {
                baseSeen = true;
                // An href that cannot be resolved still counts as seen, and the page's own address
                // stays the base.
                base = Resolved(*href, std::string(pageAddress)).value_or(std::string(pageAddress));
            }
        }
    });
    return base;
}

std::optional<std::string> ResolvedWebAddress(std::string_view reference, const std::string& base) {
    std::optional<std::string> address = Resolved(reference, base);
    if (!address) {
        return std::nullopt;
    }
    const std::size_t colon = address->find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string scheme = LowerAscii(std::string_view(*address).substr(0, colon));
    if ((scheme != "http" && scheme != "https") || address->compare(colon, 3, "://") != 0 ||
        address->size() == colon + 3) {
        return std::nullopt;
    }
    address->replace(0, colon, scheme);
    return address;
}

// Only the words of `rel` are lowered, so `word` must be given in lower case. Whole words are
// compared: "alternate" is not found in "alternates".
bool HasRelWord(std::string_view rel, std::string_view word) {
    std::size_t start = 0;
    while ((start = rel.find_first_not_of(kSpaces, start)) != std::string_view::npos) {
        // For the last word find_first_of gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(rel.find_first_of(kSpaces, start), rel.size());
        if (LowerAscii(rel.substr(start, end - start)) == word) {
            return true;
        }
        start = end;
    }
    return false;
}

std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerChar);
    return lowered;
}

std::string_view TrimmedHtmlSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

} // namespace tamsik
