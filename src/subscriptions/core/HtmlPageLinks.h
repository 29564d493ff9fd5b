#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/core/Xml.h"

namespace tamsik {

// What the readers of `<link>` elements in web pages share: parsing the page, its base address,
// the words of a `rel` and addresses resolved to http or https.

// The page parsed by libxml2's HTML parser in recovery mode, without the network; nothing for an
// empty page or one too large for the parser.
XmlDocPtr ParseHtmlPage(std::string_view html);

// The address relative links of `page` are resolved against: the first `<base href>`, wherever
// it stands, itself resolved against `pageAddress`; else `pageAddress`.
std::string PageBaseAddress(xmlDoc* page, std::string_view pageAddress);

// `reference` resolved against `base`, when it becomes an "http://" or "https://" address (a
// scheme in capitals, which pages do carry, comes out in lower case); nothing otherwise.
std::optional<std::string> ResolvedWebAddress(std::string_view reference, const std::string& base);

// True when the space-separated words of `rel` include `word`, in any case.
bool HasRelWord(std::string_view rel, std::string_view word);

std::string LowerAscii(std::string_view text);
// Without the HTML spaces around it.
std::string_view TrimmedHtmlSpaces(std::string_view text);

// Calls `visit` for every element below `node` and its siblings, in document order.
template <typename Visit>
void ForEachElement(xmlNode* node, const Visit& visit) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            visit(node);
        }
        ForEachElement(node->children, visit);
    }
}

} // namespace tamsik
