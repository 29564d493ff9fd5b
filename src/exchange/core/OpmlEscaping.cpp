/*
 * Turns UTF-8 into ISO-8859-1 bytes with XML escapes in one loop shared by both public functions,
 * which differ only in the Place they pass.
 */
#include "exchange/core/OpmlEscaping.h"

#include "support/core/CodePage.h"

namespace tamsik {
namespace {

enum class Place { ElementText, AttributeValue };

void AppendReference(std::string& out, char32_t codePoint) {
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(codePoint));
    out += ';';
}

bool IsForbiddenInXml(char32_t c) {
    return (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || c == 0xFFFE || c == 0xFFFF;
}

// True for U+0001 too, so Escaped has to test IsForbiddenInXml first.
bool IsKeptAsReference(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c > 0xFF;
}

std::string Escaped(std::string_view utf8, Place place) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Character character = ReadUtf8Character(utf8);
        utf8.remove_prefix(character.length);
        const char32_t c = character.codePoint;
        if (!character.valid) {
            AppendReference(out, U'\uFFFD');
        } else if (IsForbiddenInXml(c)) {
            // Dropped here, before the reference branch could write U+0001 as "&#1;".
            continue;
        } else if (c == U'&') {
            out += "&amp;";
        } else if (c == U'<') {
            out += "&lt;";
        } else if (c == U'"' && place == Place::AttributeValue) {
            out += "&quot;";
        } else if (c == U'>' && place == Place::ElementText && out.ends_with("]]")) {
            // The test looks at the output, not the input, so "]]", a dropped control character
            // and ">" still give "]]&gt;".
            out += "&gt;";
        } else if (IsKeptAsReference(c)) {
            AppendReference(out, c);
        } else {
            // Only U+0020 to U+007E and U+00A0 to U+00FF get here, so the cast loses nothing:
            // U+00E9 becomes the byte 0xE9.
            out += static_cast<char>(static_cast<unsigned char>(c));
        }
    }
    return out;
}

} // namespace

std::string OpmlElementText(std::string_view utf8) {
    return Escaped(utf8, Place::ElementText);
}

std::string OpmlAttributeValue(std::string_view utf8) {
    return Escaped(utf8, Place::AttributeValue);
}

} // namespace tamsik
