// Item descriptions, HTML written by strangers, cleaned for the page the browser pane shows. The
// input is the feed's base address up to the first line feed, then the description. Whatever
// comes in, the cleaned markup read again by an HTML parser, as the browser will read it, holds no
// script element, no event-handler attribute and no javascript: address in any attribute.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <libxml/HTMLparser.h>

#include "reading/core/HtmlCleaner.h"
#include "support/core/Xml.h"

namespace {

using namespace tamsik;

// The line of the broken property goes into the report with the input.
void Require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "property of line %d broken\n", line);
        std::abort();
    }
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

constexpr std::string_view kBlankOrControl{
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"
    "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x20"};

std::string_view TextView(const xmlChar* text) {
    return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

// An attribute value as a browser takes it for an address: entities already resolved by the
// parser, tabs and line breaks dropped wherever they stand, blanks and control characters at
// either end, in any case. Only the start counts: "http://a.example/javascript:x" is a page.
bool RunsScript(std::string_view value) {
    std::string tidied;
    for (const char c : value) {
        if (c != '\t' && c != '\n' && c != '\r') {
            tidied += c;
        }
    }
    const std::size_t begin = tidied.find_first_not_of(kBlankOrControl);
    const std::string lowered = begin == std::string::npos ? std::string() : Lowered(tidied.substr(begin));
    return lowered.starts_with("javascript:") || lowered.starts_with("vbscript:");
}

void RequireHarmless(xmlNode* element) {
    Require(Lowered(TextView(element->name)) != "script");
    for (xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        Require(!Lowered(TextView(attribute->name)).starts_with("on"));
        const XmlCharPtr value(xmlNodeListGetString(element->doc, attribute->children, 1));
        Require(!RunsScript(TextView(value.get())));
    }
}

void RequireHarmless(const std::string& page) {
    Require(page.size() <= static_cast<std::size_t>(INT_MAX));
    constexpr int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER;
    const XmlDocPtr doc(
        htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8", options));
    if (!doc) {
        return;
    }
    // In document order without recursion: the cleaned markup may nest deeply.
    xmlNode* node = doc->children;
    while (node != nullptr) {
        if (node->type == XML_ELEMENT_NODE) {
            RequireHarmless(node);
        }
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (node != nullptr && node->next == nullptr) {
            node = node->parent;
            if (node != nullptr && node->type != XML_ELEMENT_NODE) {
                node = nullptr;
            }
        }
        if (node != nullptr) {
            node = node->next;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineFeed = input.find('\n');
    const std::string_view baseUrl =
        lineFeed == std::string_view::npos ? std::string_view() : input.substr(0, lineFeed);
    const std::string_view html = lineFeed == std::string_view::npos ? input : input.substr(lineFeed + 1);

    const std::string cleaned = CleanHtml(html, baseUrl);
    RequireHarmless("<html><body>" + cleaned + "</body></html>");
    for (const AddressUse use : {AddressUse::Link, AddressUse::Image}) {
        Require(!RunsScript(SafeAddress(html, baseUrl, use)));
    }
    return 0;
}
