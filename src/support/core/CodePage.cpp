#include "support/core/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tamsik {
namespace {

constexpr char kSubstitute = '?';

// The characters of bytes 0x80 to 0x9F; the other high bytes are Latin-1 (U+00A0 to U+00FF).
constexpr std::array<char16_t, 32> kHighRow = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

struct ReverseEntry {
    char32_t codePoint;
    std::uint8_t byte;
};

// kHighRow by character, for a binary search on the way back.
constexpr std::array<ReverseEntry, kHighRow.size()> kHighRowByCharacter = [] {
    std::array<ReverseEntry, kHighRow.size()> entries{};
    for (std::size_t i = 0; i < kHighRow.size(); ++i) {
        // The index is the distance from 0x80: U+20AC at index 0 pairs with byte 0x80, U+0178 at
        // index 31 with 0x9F.
        entries[i] = {kHighRow[i], static_cast<std::uint8_t>(0x80 + i)};
    }
    // kHighRow is in byte order, which starts with U+20AC before U+0081; lower_bound needs
    // ascending code points.
    std::sort(entries.begin(), entries.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.codePoint < b.codePoint; });
    return entries;
}();

// U+0080 takes neither shortcut and is not in the table, since byte 0x80 belongs to U+20AC; it
// becomes the substitute. U+0081 is in the table and maps to its own number.
char ToWindows1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<char>(codePoint);
    }
    const auto* found =
        std::lower_bound(kHighRowByCharacter.begin(), kHighRowByCharacter.end(), codePoint,
                         [](const ReverseEntry& entry, char32_t value) { return entry.codePoint < value; });
    // The search stops at the first entry not below the value, which may be a different character:
    // U+2015 lands on U+2018 and must be refused here.
    if (found != kHighRowByCharacter.end() && found->codePoint == codePoint) {
        return static_cast<char>(found->byte);
    }
    return kSubstitute;
}

// Where char is signed, a high byte is negative and would pass a plain comparison with 0x80, hence
// the cast.
bool IsAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

} // namespace

Utf8Character ReadUtf8Character(std::string_view text) {
    // The length is 0 here, so a loop that advances by it would never end; callers test for empty
    // text first.
    if (text.empty()) {
        return {};
    }
    const auto byteAt = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    // Well-formed sequences by their lead byte (Unicode table 3-7). The narrower ranges of the
    // second byte after E0, ED, F0 and F4 shut out overlong forms, surrogates and code points past
    // U+10FFFF.
    std::size_t length = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0FU;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07U;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Continuation bytes without a lead, C0, C1 and anything above F4 end up here and take one
        // byte, so reading resumes at the very next one.
        return {U'\uFFFD', 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Here i is the number of bytes accepted so far. E2 82 followed by "A" gives a length of
        // 2, and the "A" is read as a character of its own.
        if (i >= text.size() || byteAt(i) < low || byteAt(i) > high) {
            return {U'\uFFFD', i, false};
        }
        codePoint = (codePoint << 6) | (byteAt(i) & 0x3FU);
        // Only the second byte has a narrowed range; later ones may be any continuation byte.
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, length, true};
}

std::string Utf8ToWindows1252(std::string_view utf8) {
    std::string bytes;
    // Enough for the whole result: every step writes one byte for each character or ill-formed
    // part, which took at least one.
    bytes.reserve(utf8.size());
    while (!utf8.empty()) {
        // Most text is ASCII: copy such runs whole.
        const auto run =
            static_cast<std::size_t>(std::find_if_not(utf8.begin(), utf8.end(), IsAscii) - utf8.begin());
        bytes.append(utf8.substr(0, run));
        utf8.remove_prefix(run);
        if (utf8.empty()) {
            break;
        }
        const Utf8Character character = ReadUtf8Character(utf8);
        bytes.push_back(character.valid ? ToWindows1252(character.codePoint) : kSubstitute);
        utf8.remove_prefix(character.length);
    }
    return bytes;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8.push_back(c);
        } else {
            AppendUtf8(utf8, Windows1252Character(byte));
        }
    }
    return utf8;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

char32_t Windows1252Character(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighRow[byte - 0x80U] : char32_t{byte};
}

std::size_t EndOfAsciiRun(std::string_view bytes, std::size_t at) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080U;
    for (std::uint64_t word = 0; at + sizeof word <= bytes.size(); at += sizeof word) {
        std::memcpy(&word, bytes.data() + at, sizeof word);
        if ((word & kHighBits) != 0) {
            break;
        }
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) {
        ++at;
    }
    return at;
}

std::string Utf8WithReplacementCharacters(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + 16);
    std::size_t from = 0;
    for (std::size_t at = EndOfAsciiRun(bytes, 0); at < bytes.size(); at = EndOfAsciiRun(bytes, at)) {
        const Utf8Character character = ReadUtf8Character(bytes.substr(at));
        if (!character.valid) {
            text.append(bytes.substr(from, at - from));
            text += "\xEF\xBF\xBD";
            from = at + character.length;
        }
        at += character.length;
    }
    text.append(bytes.substr(from));
    return text;
}

} // namespace tamsik
