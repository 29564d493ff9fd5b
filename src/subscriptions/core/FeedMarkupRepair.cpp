/*
 * Copies the bytes to a new buffer in one pass from left to right, deciding at each "&" and "<"
 * whether to keep, rewrite or drop what starts there. One read position is shared by all steps,
 * and each step moves it past exactly what it has dealt with. Entity names noted while the
 * document type declaration is copied decide what happens to references met later. The outcome is
 * compared with the input at the end to tell whether anything changed.
 */
#include "subscriptions/core/FeedMarkupRepair.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "subscriptions/core/HtmlEntities.h"
#include "support/core/TextScanner.h"

namespace tamsik {
namespace {

// The cast matters where char is signed: a byte such as 0xE9 would otherwise be negative, pass as
// a control and be dropped.
bool IsForbiddenControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Every byte past ASCII counts as a name's: most characters past ASCII may be, and the bytes of
// a multi-byte encoding cannot be told apart here.
bool IsNameStart(char c) {
    return IsLetter(c) || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameByte(char c) {
    return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.';
}

bool IsXmlCharacter(std::uint32_t codePoint) {
    return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD ||
           (codePoint >= 0x20 && codePoint <= 0xD7FF) || (codePoint >= 0xE000 && codePoint <= 0xFFFD) ||
           (codePoint >= 0x10000 && codePoint <= 0x10FFFF);
}

int HexDigit(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    const char lower = Lower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// 0 means the name is none of the five, and the caller then tries the HTML names.
char32_t XmlEntityCodePoint(std::string_view name) {
    if (name == "amp") {
        return U'&';
    }
    if (name == "lt") {
        return U'<';
    }
    if (name == "gt") {
        return U'>';
    }
    if (name == "quot") {
        return U'"';
    }
    return name == "apos" ? U'\'' : 0;
}

// Serves as a ceiling while digits are read: 0x110000 * 16 + 15 still fits in 32 bits, so clamping
// after each digit rules out overflow.
constexpr std::uint32_t kPastUnicode = 0x110000;

// "&#...;" at the start of `text`: its length and character, or a length of 0 when it is none.
struct CharacterReference {
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
};

// Expects `text` to start with "&#". For "&#x41;" the digits start at 3, the value is 4 * 16 + 1 =
// 65 and the length is 6. Only a small "x" marks hex: "&#X41;" has no digit at 2 and gives length
// 0, as do "&#;" and a reference without its ";".
CharacterReference ReadCharacterReference(std::string_view text) {
    const bool hex = text.size() > 2 && text[2] == 'x';
    std::size_t at = hex ? 3 : 2;
    const std::size_t firstDigit = at;
    std::uint32_t value = 0;
    for (; at < text.size(); ++at) {
        const int digit = hex ? HexDigit(text[at]) : (IsDigit(text[at]) ? text[at] - '0' : -1);
        if (digit < 0) {
            break;
        }
        // Past U+10FFFF the value stays there, however many digits follow.
        value = std::min(kPastUnicode, value * (hex ? 16U : 10U) + static_cast<std::uint32_t>(digit));
    }
    if (at == firstDigit || at >= text.size() || text[at] != ';') {
        return {};
    }
    return {at + 1, value};
}

// Holds views into the caller's bytes, which must outlive it. `run` moves the output away, so an
// object serves for one run.
class MarkupRepair {
public:
    explicit MarkupRepair(std::string_view bytes)
        : m_in(bytes) {
        m_out.reserve(bytes.size() + bytes.size() / 16);
    }

    std::string run() {
        while (m_at < m_in.size()) {
            const char c = m_in[m_at];
            if (c == '&') {
                takeReference();
            } else if (c == '<') {
                takeMarkup();
            } else {
                if (!IsForbiddenControl(c)) {
                    m_out.push_back(c);
                }
                ++m_at;
            }
        }
        return std::move(m_out);
    }

private:
    std::string_view rest() const { return m_in.substr(m_at); }

    void takeReference() {
        const std::string_view text = rest();
        if (text.size() > 1 && text[1] == '#') {
            const CharacterReference reference = ReadCharacterReference(text);
            // A well-formed reference is consumed even when its character is forbidden, so "&#0;"
            // leaves nothing behind. A malformed one falls through to the escape at the end.
            if (reference.length != 0) {
                if (IsXmlCharacter(reference.codePoint)) {
                    m_out.append(text.substr(0, reference.length));
                }
                m_at += reference.length;
                return;
            }
        } else if (text.size() > 1 && IsNameStart(text[1])) {
            std::size_t end = 2;
            while (end < text.size() && IsNameByte(text[end])) {
                ++end;
            }
            if (end < text.size() && text[end] == ';') {
                const std::string_view name = text.substr(1, end - 1);
                char32_t codePoint = XmlEntityCodePoint(name);
                // The built-in and HTML names come before the declared ones, so a document that
                // declares its own "copy" still gets the HTML character. "&amp;" becomes "&#38;"
                // and "&nbsp;" becomes "&#160;".
                if (codePoint == 0) {
                    codePoint = HtmlEntities::CodePoint(name);
                }
                if (codePoint != 0) {
                    m_out += "&#" + std::to_string(static_cast<std::uint32_t>(codePoint)) + ";";
                    m_at += end + 1;
                    return;
                }
                // The entities a document declares are never read: a reference to one is nothing.
                if (m_declared.count(name) != 0) {
                    m_at += end + 1;
                    return;
                }
            }
        }
        // Only the "&" is consumed; what follows goes through `run` as ordinary text, so "&b=2"
        // becomes "&amp;b=2".
        m_out += "&amp;";
        ++m_at;
    }

    // The specific openings are tested before the general "<!" case, which would let `run` rewrite
    // references inside a CDATA section or comment. For a tag only the "<" is copied here, so
    // references in its attribute values are still mended.
    void takeMarkup() {
        const std::string_view text = rest();
        if (text.starts_with("<!--")) {
            copyThrough(4, "-->");
        } else if (text.starts_with("<![CDATA[")) {
            copyThrough(9, "]]>");
        } else if (text.starts_with("<?")) {
            copyThrough(2, "?>");
        } else if (text.starts_with("<!DOCTYPE")) {
            copyDoctype();
        } else if (text.size() > 1 && (IsNameStart(text[1]) || text[1] == '/' || text[1] == '!')) {
            m_out.push_back('<');
            ++m_at;
        } else {
            m_out += "&lt;";
            ++m_at;
        }
    }

    // From here past the first `end` after the `opening` bytes, or to the end of the bytes.
    void copyThrough(std::size_t opening, std::string_view end) {
        // The search starts after the opening so that the two cannot overlap: in "<!-->" the
        // dashes of the opening do not also close the comment.
        const std::size_t found = m_in.find(end, m_at + opening);
        copyUpTo(found == std::string_view::npos ? m_in.size() : found + end.size());
    }

    // The declaration as it stands, noting the names of the general entities it declares.
    void copyDoctype() {
        std::size_t at = m_at + 9;
        bool inSubset = false;
        const auto skipPast = [this, &at](std::string_view end) {
            const std::size_t found = m_in.find(end, at);
            at = found == std::string_view::npos ? m_in.size() : found + end.size();
        };
        // Looks for the ">" that ends the declaration, passing over those in quotes or in the
        // subset. In `<!DOCTYPE rss [<!ENTITY me "a>b">]>` the "[" opens the subset, "me" is
        // noted, the quoted text is skipped, "]" closes the subset and the last ">" ends the loop.
        // Comments are skipped whole, so an apostrophe in one does not open a quoted string.
        while (at < m_in.size()) {
            const char c = m_in[at];
            const std::string_view text = m_in.substr(at);
            if (c == '"' || c == '\'') {
                ++at;
                skipPast(std::string_view(&c, 1));
            } else if (!inSubset) {
                ++at;
                if (c == '[') {
                    inSubset = true;
                } else if (c == '>') {
                    break;
                }
            } else if (c == ']') {
                inSubset = false;
                ++at;
            } else if (text.starts_with("<!--")) {
                at += 4;
                skipPast("-->");
            } else if (text.starts_with("<?")) {
                at += 2;
                skipPast("?>");
            } else if (text.starts_with("<!ENTITY")) {
                at += 8;
                while (at < m_in.size() && IsBlank(m_in[at])) {
                    ++at;
                }
                const std::size_t name = at;
                while (at < m_in.size() && IsNameByte(m_in[at])) {
                    ++at;
                }
                // A parameter entity ("<!ENTITY % name") never appears in the content.
                if (at > name) {
                    m_declared.insert(m_in.substr(name, at - name));
                }
            } else {
                ++at;
            }
        }
        // The scan moved only `at`; the read position still stands at the "<", so the whole
        // declaration is copied here.
        copyUpTo(at);
    }

    void copyUpTo(std::size_t end) {
        for (; m_at < end; ++m_at) {
            if (!IsForbiddenControl(m_in[m_at])) {
                m_out.push_back(m_in[m_at]);
            }
        }
    }

    std::string_view m_in;
    std::size_t m_at = 0;
    std::string m_out;
    // Views into `m_in`, not copies.
    std::unordered_set<std::string_view> m_declared;
};

} // namespace

std::optional<std::string> RepairFeedMarkup(std::string_view bytes) {
    std::string mended = MarkupRepair(bytes).run();
    // Rewritten references count as a change too: a feed whose only reference is "&amp;" comes
    // back with "&#38;" rather than as nothing.
    if (mended == bytes) {
        return std::nullopt;
    }
    return mended;
}

} // namespace tamsik
