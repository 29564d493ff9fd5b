/*
 * Turns one title, description or similar field of a feed into plain text on one line or into HTML
 * for a page. Atom fields state their type and encoding in attributes, so AtomConstruct reads
 * these first and returns the value with a flag telling whether it is HTML; the two public
 * functions then convert it the way they need. RSS fields carry no such statement: plain text is
 * judged by what the string looks like, while the HTML form takes the string as HTML source.
 * Nothing here changes the document or keeps state between calls.
 */
#include "subscriptions/core/FeedFieldText.h"

#include <memory>

#include "support/core/Base64.h"
#include "support/core/CodePage.h"
#include "support/core/HtmlText.h"
#include "support/core/TextScanner.h"

namespace tamsik {
namespace {

constexpr std::string_view kXhtmlNs = "http://www.w3.org/1999/xhtml";

// A missing attribute reads as an empty string, so callers need no separate case for it. Lower
// case lets them compare with plain literals.
std::string LowerAttribute(const xmlNode* node, std::string_view name) {
    std::string value(TrimBlanks(Attribute(const_cast<xmlNode*>(node), name).value_or("")));
    for (char& c : value) {
        c = Lower(c);
    }
    return value;
}

bool HasElementChildren(const xmlNode* node) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            return true;
        }
    }
    return false;
}

// Markup for a page: elements as they are written, and between them the field's own text, which
// in RSS is HTML source already ("&lt;i&gt;" beside a <b> element is markup too).
std::string MarkupOfChildren(const xmlNode* parent, bool textIsHtml) {
    // The buffer belongs to libxml2 and is freed on every return; the result is copied out of it
    // first.
    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    if (!buffer) {
        return {};
    }
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        const bool text = child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE;
        // Text copied raw keeps its "<" as markup, while xmlNodeDump escapes it again. CDATA is
        // copied raw in either mode, since a dump would write its "<![CDATA[" wrapper into the
        // page.
        if (text && (textIsHtml || child->type == XML_CDATA_SECTION_NODE)) {
            xmlBufferCat(buffer.get(), child->content);
        } else {
            xmlNodeDump(buffer.get(), parent->doc, child, 0, 0);
        }
    }
    return std::string(TrimBlanks(TextView(xmlBufferContent(buffer.get()))));
}

// Blanks go first because encoded content is often broken into lines.
std::string Base64Text(std::string_view encoded) {
    std::string letters;
    for (const char c : encoded) {
        if (!IsBlank(c)) {
            letters += c;
        }
    }
    const std::vector<std::uint8_t> bytes = DecodeBase64(letters);
    // Decoded bytes are UTF-8 only if the feed says so truthfully: no page or file gets broken text.
    return Utf8WithReplacementCharacters(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

enum class TextKind { Text, Html, Xhtml, Nothing };

// Atom 1.0's three names, or a media type, which both versions of Atom use.
TextKind KindOfType(std::string type) {
    type = std::string(TrimBlanks(type.substr(0, type.find(';'))));
    if (type.empty() || type == "text" || type == "text/plain") {
        return TextKind::Text;
    }
    if (type == "html" || type == "text/html") {
        return TextKind::Html;
    }
    if (type == "xhtml" || type == "application/xhtml+xml") {
        return TextKind::Xhtml;
    }
    return type.starts_with("text/") ? TextKind::Text : TextKind::Nothing;
}

struct ConstructText {
    bool html = false;
    std::string value;
};

ConstructText AtomConstruct(const xmlNode* node) {
    const TextKind kind = KindOfType(LowerAttribute(node, "type"));
    if (kind == TextKind::Nothing) {
        return {};
    }
    const bool html = kind != TextKind::Text;
    const std::string mode = LowerAttribute(node, "mode");
    if (mode == "base64") {
        return {html, Base64Text(TextOf(node))};
    }
    // Without child elements, the parser has already undone the escaping, so the node's text is
    // the value itself.
    if (mode == "escaped" || !html || !HasElementChildren(node)) {
        return {html, TextOf(node)};
    }
    // XHTML comes wrapped in a div that is not part of the content.
    for (const xmlNode* child = node->children; kind == TextKind::Xhtml && child != nullptr;
         child = child->next) {
        if (child->type == XML_ELEMENT_NODE && child->ns != nullptr &&
            TextView(child->ns->href) == kXhtmlNs && TextView(child->name) == "div") {
            return {true, MarkupOfChildren(child, false)};
        }
    }
    // Reached by HTML with real child elements, whose text is source too, and by XHTML without the
    // div, whose text must stay escaped.
    return {true, MarkupOfChildren(node, kind == TextKind::Html)};
}

bool IsAtom(FeedFormat format) {
    return format == FeedFormat::Atom03 || format == FeedFormat::Atom10;
}

// Needs at least one character between the prefix and the semicolon: "&amp;", "&#146;" and
// "&#x92;" pass, "AT&T" and "&;" do not.
bool IsReferenceAt(std::string_view text, std::size_t ampersand) {
    std::size_t at = ampersand + 1;
    const bool numeric = at < text.size() && text[at] == '#';
    const bool hexadecimal = numeric && at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X');
    at += numeric ? (hexadecimal ? 2 : 1) : 0;
    const std::size_t first = at;
    while (at < text.size() && (IsDigit(text[at]) || (!numeric && IsLetter(text[at])) ||
                                (hexadecimal && ((text[at] >= 'a' && text[at] <= 'f') ||
                                                 (text[at] >= 'A' && text[at] <= 'F'))))) {
        ++at;
    }
    return at > first && at < text.size() && text[at] == ';';
}

bool IsEndTagOrBreakAt(std::string_view text, std::size_t angle) {
    const std::string_view rest = text.substr(angle + 1);
    if (rest.size() >= 2 && rest[0] == '/' && IsLetter(rest[1])) {
        return rest.find('>') != std::string_view::npos;
    }
    if (rest.size() < 3 || Lower(rest[0]) != 'b' || Lower(rest[1]) != 'r') {
        return false;
    }
    // Skips blanks and slashes after "br", so "<br>" and "<br />" pass, while "<break>" stops at
    // its "e" and fails.
    const std::size_t close = rest.find_first_not_of(" /", 2);
    return close != std::string_view::npos && rest[close] == '>';
}

// How feeds that put HTML into RSS titles write it: end tags, line breaks and references. A lone
// "<blink>" in a title is its subject, not its markup.
bool LooksLikeHtml(std::string_view text) {
    for (std::size_t at = text.find_first_of("<&"); at != std::string_view::npos;
         at = text.find_first_of("<&", at + 1)) {
        if (text[at] == '&' ? IsReferenceAt(text, at) : IsEndTagOrBreakAt(text, at)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string FieldPlainText(const xmlNode* field, FeedFormat format) {
    if (field == nullptr) {
        return {};
    }
    if (IsAtom(format)) {
        const ConstructText construct = AtomConstruct(field);
        return OnOneLine(construct.html ? HtmlToText(construct.value) : construct.value);
    }
    const std::string text = TextOf(field);
    return OnOneLine(LooksLikeHtml(text) ? HtmlToText(text) : text);
}

// Plain Atom text is escaped, so that "a < b" shows as written instead of opening a tag.
std::string FieldHtml(const xmlNode* field, FeedFormat format) {
    if (field == nullptr) {
        return {};
    }
    if (IsAtom(format)) {
        const ConstructText construct = AtomConstruct(field);
        return construct.html ? construct.value : EscapeXmlText(construct.value);
    }
    return HasElementChildren(field) ? MarkupOfChildren(field, true) : TextOf(field);
}

} // namespace tamsik
