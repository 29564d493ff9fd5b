#include "reading/core/HtmlCleaner.h"

#include <array>
#include <optional>

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include "support/core/HtmlFragment.h"
#include "support/core/Xml.h"
#include "support/core/XmlWalk.h"

namespace tamsik {
namespace {

using namespace std::string_view_literals;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = Lower(c);
    }
    return lowered;
}

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    for (const std::string_view candidate : names) {
        if (candidate == name) {
            return true;
        }
    }
    return false;
}

// Browsers drop tabs and line breaks anywhere in an address and blanks and control characters at
// either end, so "java&#9;script:" and " javascript:" run code: the checks below see what the
// browser will see.
std::string Tidied(std::string_view address) {
    std::string tidied;
    tidied.reserve(address.size());
    for (const char c : address) {
        if (c != '\t' && c != '\n' && c != '\r') {
            tidied += c;
        }
    }
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t begin = 0;
    while (begin < tidied.size() && blank(tidied[begin])) {
        ++begin;
    }
    std::size_t end = tidied.size();
    while (end > begin && blank(tidied[end - 1])) {
        --end;
    }
    return tidied.substr(begin, end - begin);
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The scheme in lower case, or nothing for a relative address.
std::optional<std::string> Scheme(std::string_view address) {
    if (address.empty() || !IsLetter(address[0])) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < address.size(); ++i) {
        const char c = address[i];
        if (c == ':') {
            return Lowered(address.substr(0, i));
        }
        if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool AllowedAbsolute(std::string_view address, AddressUse use) {
    const std::optional<std::string> scheme = Scheme(address);
    if (!scheme) {
        return false;
    }
    if (*scheme == "http" || *scheme == "https") {
        return true;
    }
    if (use == AddressUse::Link) {
        return *scheme == "ftp" || *scheme == "mailto" || *scheme == "news";
    }
    // Newsletters inline their pictures as data: images. SVG is left out: opened on its own
    // ("open image in a new tab") an SVG document runs the scripts it carries.
    if (*scheme == "data") {
        const std::string media = Lowered(address.substr(scheme->size() + 1));
        return media.starts_with("image/") && !media.starts_with("image/svg");
    }
    return false;
}

std::string Built(const std::string& reference, const std::string& base) {
    const XmlCharPtr built(xmlBuildURI(reinterpret_cast<const xmlChar*>(reference.c_str()),
                                       reinterpret_cast<const xmlChar*>(base.c_str())));
    return std::string(TextView(built.get()));
}

// libxml2 refuses references with blanks, accented letters or "|" in them, which feeds written by
// hand are full of ("mon image.jpg", "café.png"); browsers percent-encode them, and so do we.
std::string Resolved(const std::string& reference, const std::string& base) {
    std::string resolved = Built(reference, base);
    if (resolved.empty()) {
        const XmlCharPtr escaped(xmlURIEscapeStr(reinterpret_cast<const xmlChar*>(reference.c_str()),
                                                 reinterpret_cast<const xmlChar*>("%:/?#[]@!$&'()*+,;=~")));
        if (escaped) {
            resolved = Built(std::string(TextView(escaped.get())), base);
        }
    }
    return resolved;
}

// What becomes of an element and its content.
enum class Treatment {
    Keep,      // the tag with its harmless attributes, and the content
    Unwrap,    // the content without the tag
    DropWhole, // neither
};

// Code, styles, other documents and forms' controls, each with everything inside them: the text
// of a script or a select list is no text for the reader.
constexpr std::array kDroppedWhole{
    "script"sv,   "style"sv,    "iframe"sv, "frame"sv,  "frameset"sv, "object"sv, "embed"sv,
    "applet"sv,   "param"sv,    "input"sv,  "button"sv, "textarea"sv, "select"sv, "option"sv,
    "optgroup"sv, "datalist"sv, "keygen"sv, "meta"sv,   "base"sv,     "link"sv,   "title"sv,
    "head"sv,     "template"sv, "svg"sv,    "math"sv,   "canvas"sv,   "xml"sv,    "bgsound"sv,
};

// Elements that only format text. A form is not among them, but pages built with ASP.NET wrap
// their whole body in one: its tag goes, its text stays, its controls go with the list above.
constexpr std::array kKept{
    "a"sv,          "abbr"sv, "acronym"sv, "address"sv, "b"sv,     "bdi"sv,   "bdo"sv,   "big"sv,
    "blockquote"sv, "br"sv,   "caption"sv, "center"sv,  "cite"sv,  "code"sv,  "col"sv,   "colgroup"sv,
    "dd"sv,         "del"sv,  "dfn"sv,     "div"sv,     "dl"sv,    "dt"sv,    "em"sv,    "figcaption"sv,
    "figure"sv,     "font"sv, "h1"sv,      "h2"sv,      "h3"sv,    "h4"sv,    "h5"sv,    "h6"sv,
    "hr"sv,         "i"sv,    "img"sv,     "ins"sv,     "kbd"sv,   "li"sv,    "mark"sv,  "ol"sv,
    "p"sv,          "pre"sv,  "q"sv,       "s"sv,       "samp"sv,  "small"sv, "span"sv,  "strike"sv,
    "strong"sv,     "sub"sv,  "sup"sv,     "table"sv,   "tbody"sv, "td"sv,    "tfoot"sv, "th"sv,
    "thead"sv,      "time"sv, "tr"sv,      "tt"sv,      "u"sv,     "ul"sv,    "var"sv,   "wbr"sv,
};

constexpr std::array kVoid{"br"sv, "hr"sv, "img"sv, "wbr"sv, "col"sv};

// No id, class or style: an id such as "content" would take over the page's own hooks, and a style
// loads addresses (url(), @import) and, in old engines, runs code (expression()).
bool AllowedAttribute(std::string_view element, std::string_view attribute) {
    if (attribute == "title" || attribute == "lang" || attribute == "dir") {
        return true;
    }
    if (element == "a") {
        return attribute == "href";
    }
    if (element == "img") {
        return attribute == "src" || attribute == "alt" || attribute == "width" || attribute == "height";
    }
    if (element == "table") {
        return OneOf(attribute, std::array{"border"sv, "cellpadding"sv, "cellspacing"sv, "width"sv,
                                           "summary"sv, "align"sv});
    }
    if (element == "td" || element == "th") {
        return OneOf(attribute, std::array{"colspan"sv, "rowspan"sv, "align"sv, "valign"sv, "width"sv});
    }
    if (element == "tr" || element == "thead" || element == "tbody" || element == "tfoot") {
        return attribute == "align" || attribute == "valign";
    }
    if (element == "col" || element == "colgroup") {
        return attribute == "span" || attribute == "width" || attribute == "align";
    }
    if (element == "ol") {
        return attribute == "start" || attribute == "type";
    }
    if (element == "ul") {
        return attribute == "type";
    }
    if (element == "li") {
        return attribute == "value" || attribute == "type";
    }
    if (element == "font") {
        return attribute == "color" || attribute == "size" || attribute == "face";
    }
    if (element == "time") {
        return attribute == "datetime";
    }
    if (element == "p" || element == "div" || (element.size() == 2 && element[0] == 'h')) {
        return attribute == "align";
    }
    return false;
}

// Only href and src are addresses here, but an old engine or a later edit of the page might read
// another attribute as one: a value that would run code as an address goes too.
bool ReadsAsScriptAddress(std::string_view value) {
    const std::optional<std::string> scheme = Scheme(Tidied(value));
    return scheme && (*scheme == "javascript" || *scheme == "vbscript" || *scheme == "livescript");
}

std::string AttributeValue(xmlAttr* attribute) {
    const XmlCharPtr value(xmlNodeListGetString(attribute->doc, attribute->children, 1));
    return std::string(TextView(value.get()));
}

// The address an `a` or `img` element would use, already safe, or empty text.
std::string ElementAddress(xmlNode* element, std::string_view name, std::string_view baseUrl) {
    const bool image = name == "img";
    const std::string_view wanted = image ? "src" : "href";
    for (xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        if (Lowered(TextView(attribute->name)) == wanted) {
            return SafeAddress(AttributeValue(attribute), baseUrl,
                               image ? AddressUse::Image : AddressUse::Link);
        }
    }
    return {};
}

// libxml2 reads by HTML 4, where these have content, so it nests whatever follows them inside;
// browsers see them as empty and what follows as ordinary text. The old video embedding code
// pasted into countless blog posts ends in an embed with the post going on after it.
constexpr std::array kEmptyUnknownToLibxml{"embed"sv, "keygen"sv};

Treatment TreatmentOf(xmlNode* element, std::string_view name, std::string_view baseUrl) {
    if (OneOf(name, kEmptyUnknownToLibxml)) {
        return Treatment::Unwrap;
    }
    if (OneOf(name, kDroppedWhole)) {
        return Treatment::DropWhole;
    }
    if (!OneOf(name, kKept)) {
        return Treatment::Unwrap;
    }
    // A link to nowhere safe is plain text; a picture from nowhere safe is nothing at all.
    if (name == "a" && ElementAddress(element, name, baseUrl).empty()) {
        return Treatment::Unwrap;
    }
    if (name == "img" && ElementAddress(element, name, baseUrl).empty()) {
        return Treatment::DropWhole;
    }
    return Treatment::Keep;
}

class Cleaner {
public:
    explicit Cleaner(std::string_view baseUrl)
        : m_baseUrl(baseUrl) {}

    std::string Run(xmlDoc* doc) {
        WalkInDocumentOrder(doc->children, *this);
        return std::move(m_out);
    }

    // An element kept is opened, an element dropped whole is not walked into; text is written.
    // Comments go too: conditional comments carry scripts for old engines.
    bool enter(xmlNode* node) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            m_out += EscapeXmlText(TextView(node->content));
            return false;
        }
        if (node->type != XML_ELEMENT_NODE) {
            return false;
        }
        const std::string name = Lowered(TextView(node->name));
        const Treatment treatment = TreatmentOf(node, name, m_baseUrl);
        if (treatment == Treatment::Keep) {
            Open(node, name);
        }
        return treatment != Treatment::DropWhole;
    }

    void leave(xmlNode* element) {
        const std::string name = Lowered(TextView(element->name));
        if (TreatmentOf(element, name, m_baseUrl) == Treatment::Keep) {
            Close(name);
        }
    }

private:
    void Open(xmlNode* element, const std::string& name) {
        m_out += '<';
        m_out += name;
        for (xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
            const std::string attributeName = Lowered(TextView(attribute->name));
            if (!AllowedAttribute(name, attributeName)) {
                continue;
            }
            std::string value = AttributeValue(attribute);
            if (attributeName == "href" || attributeName == "src") {
                value = ElementAddress(element, name, m_baseUrl);
            } else if (ReadsAsScriptAddress(value)) {
                continue;
            }
            m_out += ' ';
            m_out += attributeName;
            m_out += "=\"";
            m_out += EscapeXmlAttribute(value);
            m_out += '"';
        }
        m_out += OneOf(name, kVoid) ? " />" : ">";
    }

    void Close(const std::string& name) {
        if (!OneOf(name, kVoid)) {
            m_out += "</";
            m_out += name;
            m_out += '>';
        }
    }

    std::string m_baseUrl;
    std::string m_out;
};

} // namespace

std::string SafeAddress(std::string_view address, std::string_view baseUrl, AddressUse use) {
    const std::string tidied = Tidied(address);
    if (tidied.empty()) {
        return {};
    }
    if (Scheme(tidied)) {
        return AllowedAbsolute(tidied, use) ? tidied : std::string();
    }
    // A relative address with no web base would resolve against the page file itself, that is
    // into the user's own disk ("../../.ssh/id_rsa").
    const std::string base = Tidied(baseUrl);
    const std::optional<std::string> baseScheme = Scheme(base);
    if (!baseScheme || (*baseScheme != "http" && *baseScheme != "https" && *baseScheme != "ftp")) {
        return {};
    }
    std::string resolved = Resolved(tidied, base);
    return AllowedAbsolute(resolved, use) ? resolved : std::string();
}

std::string CleanHtml(std::string_view html, std::string_view baseUrl) {
    const XmlDocPtr doc = ParseHtmlFragment(html);
    if (!doc) {
        return {};
    }
    return Cleaner(baseUrl).Run(doc.get());
}

} // namespace tamsik
