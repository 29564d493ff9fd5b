/*
 * Reduces UTF-8 text to a plain form in which case and accents no longer matter, in one pass from
 * left to right. ASCII bytes are lowered directly; everything else is decoded to a code point,
 * then looked up in the Latin table, replaced, dropped or lowered by a fixed offset. Two texts can
 * be compared this way only when both have been folded.
 */
#include "reading/core/SearchFolding.h"

#include <array>
#include <cstddef>

#include "support/core/CodePage.h"

namespace tamsik {
namespace {

// U+00C0 to U+017F, the letters of Latin-1 and Latin Extended-A, without their marks; an empty
// text keeps the character (× and ÷).
constexpr char32_t kFirstFolded = 0xC0;
// Indexed by code point minus U+00C0, so the order and number of entries matter: one missing entry
// would shift all that follow. "É" is U+00C9, index 9, "e". Capital and small letters share a
// result, which lowers the case as well.
constexpr std::array<std::string_view, 0x180 - kFirstFolded> kLatinFolding{
    // U+00C0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // U+00D0
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "ss",
    // U+00E0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // U+00F0
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y",
    // U+0100
    "a", "a", "a", "a", "a", "a", "c", "c", "c", "c", "c", "c", "c", "c", "d", "d",
    // U+0110
    "d", "d", "e", "e", "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",
    // U+0120
    "g", "g", "g", "g", "h", "h", "h", "h", "i", "i", "i", "i", "i", "i", "i", "i",
    // U+0130
    "i", "i", "ij", "ij", "j", "j", "k", "k", "k", "l", "l", "l", "l", "l", "l", "l",
    // U+0140
    "l", "l", "l", "n", "n", "n", "n", "n", "n", "n", "n", "n", "o", "o", "o", "o",
    // U+0150
    "o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s", "s", "s", "s", "s",
    // U+0160
    "s", "s", "t", "t", "t", "t", "t", "t", "u", "u", "u", "u", "u", "u", "u", "u",
    // U+0170
    "u", "u", "u", "u", "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s"};

bool IsCombiningMark(char32_t c) {
    return c >= 0x300 && c <= 0x36F;
}

char32_t SmallLetter(char32_t c) {
    // U+03A2 is unassigned, and adding 0x20 would turn it into the final sigma.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) { // Greek capitals
        return c + 0x20;
    }
    if (c >= 0x410 && c <= 0x42F) { // Cyrillic capitals
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) { // Cyrillic capitals with marks of their own
        return c + 0x50;
    }
    return c;
}

} // namespace

std::string FoldedForSearch(std::string_view utf8) {
    std::string folded;
    // The result never outgrows the input: the table's entries have at most two bytes, as many as
    // the letters they replace take in UTF-8.
    folded.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            folded += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
            ++at;
            continue;
        }
        const Utf8Character character = ReadUtf8Character(utf8.substr(at));
        const char32_t c = character.codePoint;
        // Tested before the code point is used, since ill-formed bytes have no meaningful one;
        // they are copied as they came.
        if (!character.valid) {
            folded.append(utf8.substr(at, character.length));
        } else if (c >= kFirstFolded && c < kFirstFolded + kLatinFolding.size() &&
                   !kLatinFolding[c - kFirstFolded].empty()) {
            folded += kLatinFolding[c - kFirstFolded];
        } else if (c == 0xA0) {
            folded += ' ';
        } else if (c == 0x2019) {
            folded += '\'';
        } else if (!IsCombiningMark(c)) {
            // A combining mark reaches no branch and adds nothing, so "e" followed by U+0301 folds
            // to "e", just like the single character "é".
            AppendUtf8(folded, SmallLetter(c));
        }
        // Dropped and ill-formed characters are stepped over too; the loop relies on a length of
        // at least 1 to end.
        at += character.length;
    }
    return folded;
}

} // namespace tamsik
