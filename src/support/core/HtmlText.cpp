#include "support/core/HtmlText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>

#include <libxml/HTMLparser.h>

#include "support/core/HtmlFragment.h"
#include "support/core/TextScanner.h"
#include "support/core/Xml.h"
#include "support/core/XmlWalk.h"

namespace tamsik {
namespace {

using namespace std::string_view_literals;

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Code, styles, other documents, forms' controls and pictures, with everything inside them: none
// of it is text for the reader. noscript mostly holds a tracking picture or "enable scripts".
constexpr std::array kDroppedWhole{
    "script"sv,   "style"sv,    "head"sv,  "title"sv, "template"sv, "iframe"sv,   "frame"sv,  "frameset"sv,
    "object"sv,   "applet"sv,   "param"sv, "input"sv, "button"sv,   "textarea"sv, "select"sv, "option"sv,
    "optgroup"sv, "datalist"sv, "meta"sv,  "link"sv,  "base"sv,     "svg"sv,      "math"sv,   "canvas"sv,
    "noscript"sv, "img"sv,      "map"sv,   "audio"sv, "video"sv,
};

// Blocks set apart from what surrounds them by an empty line.
constexpr std::array kParagraphs{
    "p"sv,   "h1"sv,         "h2"sv, "h3"sv,    "h4"sv, "h5"sv,      "h6"sv,
    "pre"sv, "blockquote"sv, "dl"sv, "table"sv, "hr"sv, "address"sv, "figure"sv,
};

// Blocks that only start on a line of their own.
constexpr std::array kLines{
    "div"sv,    "li"sv,      "tr"sv,      "dt"sv,     "dd"sv,       "caption"sv, "figcaption"sv,
    "center"sv, "section"sv, "article"sv, "header"sv, "footer"sv,   "nav"sv,     "aside"sv,
    "main"sv,   "details"sv, "summary"sv, "form"sv,   "fieldset"sv, "legend"sv,
};

// Collects the text with the breaks the markup asks for. Breaks and blanks are only written in
// front of the next visible character, so none is left at the start, at the end, or at the end
// of a line.
class TextWriter {
public:
    void Text(std::string_view text) {
        for (const char c : text) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                m_pendingBlank = true;
            } else {
                Flush();
                m_out += c;
            }
        }
    }

    void PreformattedText(std::string_view text) {
        for (const char c : text) {
            if (c == '\n') {
                ++m_pendingBreaks;
            } else if (c != '\r') {
                Flush();
                m_out += c == '\t' ? ' ' : c;
            }
        }
    }

    // What starts a list item, written as it is.
    void Marker(std::string_view marker) {
        Flush();
        m_out += marker;
        m_pendingBlank = false;
    }

    // At least `lines` line ends before what follows: 1 starts a new line, 2 leaves an empty one.
    void Break(int lines) { m_pendingBreaks = std::max(m_pendingBreaks, lines); }
    // One line end more, as each <br> gives.
    void LineBreak() { ++m_pendingBreaks; }
    void Blank() { m_pendingBlank = true; }

    std::string Result() && {
        TrimLineEnd();
        return std::move(m_out);
    }

private:
    void Flush() {
        if (m_out.empty()) {
            m_pendingBreaks = 0;
            m_pendingBlank = false;
            return;
        }
        if (m_pendingBreaks > 0) {
            TrimLineEnd();
            m_out.append(static_cast<std::size_t>(std::min(m_pendingBreaks, 2)), '\n');
        } else if (m_pendingBlank && m_out.back() != ' ' && m_out.back() != '\n') {
            m_out += ' ';
        }
        m_pendingBreaks = 0;
        m_pendingBlank = false;
    }

    void TrimLineEnd() {
        while (!m_out.empty() && m_out.back() == ' ') {
            m_out.pop_back();
        }
    }

    std::string m_out;
    int m_pendingBreaks = 0;
    bool m_pendingBlank = false;
};

bool ParentIs(const xmlNode* node, std::string_view name) {
    return node->parent != nullptr && node->parent->type == XML_ELEMENT_NODE &&
           Lowered(TextView(node->parent->name)) == name;
}

int ListStart(xmlNode* list) {
    const XmlCharPtr start(xmlGetProp(list, reinterpret_cast<const xmlChar*>("start")));
    const std::string_view text = TextView(start.get());
    int value = 1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 1;
}

class Converter {
public:
    std::string Run(xmlDoc* doc) && {
        WalkInDocumentOrder(doc->children, *this);
        return std::move(m_writer).Result();
    }

    // Text is written; an element is walked into unless it is dropped whole with its content.
    bool enter(xmlNode* node) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (m_preformatted > 0) {
                m_writer.PreformattedText(TextView(node->content));
            } else {
                m_writer.Text(TextView(node->content));
            }
            return false;
        }
        if (node->type != XML_ELEMENT_NODE) {
            return false;
        }
        const std::string name = Lowered(TextView(node->name));
        if (OneOf(name, kDroppedWhole)) {
            return false;
        }
        Enter(node, name);
        return true;
    }

    void leave(xmlNode* element) { Leave(element, Lowered(TextView(element->name))); }

private:
    void Enter(xmlNode* element, const std::string& name) {
        if (name == "br") {
            m_writer.LineBreak();
            return;
        }
        if (name == "pre") {
            ++m_preformatted;
        }
        if (name == "ul" || name == "ol") {
            // A list inside a list item follows its line without an empty one.
            m_writer.Break(ParentIs(element, "li") ? 1 : 2);
            if (name == "ol") {
                m_nextNumber[element] = ListStart(element);
            }
            return;
        }
        BreakAround(name);
        if (name == "li") {
            const auto list = m_nextNumber.find(element->parent);
            m_writer.Marker(list == m_nextNumber.end() ? "- " : std::to_string(list->second++) + ". ");
        }
    }

    void Leave(const xmlNode* element, const std::string& name) {
        if (name == "pre") {
            --m_preformatted;
        }
        if (name == "ul" || name == "ol") {
            m_writer.Break(ParentIs(element, "li") ? 1 : 2);
            return;
        }
        if (name == "td" || name == "th") {
            m_writer.Blank();
            return;
        }
        BreakAround(name);
    }

    void BreakAround(std::string_view name) {
        if (OneOf(name, kParagraphs)) {
            m_writer.Break(2);
        } else if (OneOf(name, kLines)) {
            m_writer.Break(1);
        }
    }

    TextWriter m_writer;
    int m_preformatted = 0;
    std::unordered_map<const xmlNode*, int> m_nextNumber; // per ordered list
};

} // namespace

std::string HtmlToText(std::string_view html) {
    const XmlDocPtr doc = ParseHtmlFragment(html);
    if (!doc) {
        return {};
    }
    return Converter().Run(doc.get());
}

std::string OnOneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : TrimBlanks(text)) {
        if (!IsBlank(c)) {
            line += c;
        } else if (line.back() != ' ') {
            line += ' ';
        }
    }
    return line;
}

} // namespace tamsik
