/*
 * Checks conversion between UTF-8 and Windows-1252 in both directions, including bytes the code
 * page leaves undefined, characters it lacks and ill-formed UTF-8. Fixed tables give the expected
 * results, iconv serves as a second opinion, and the last test looks at ReadUtf8Character on its
 * own.
 */
#include "support/core/CodePage.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <iconv.h>

namespace tamsik {
namespace {

struct Conversion {
    std::string utf8;
    std::string windows1252;
};

TEST(CodePage, ConvertsCharactersBothWays) {
    // The zero byte is built with a count because a string made from a plain literal would end at
    // it and be empty.
    const Conversion rows[] = {
        {"A", "A"},
        {std::string(1, '\0'), std::string(1, '\0')},
        {"\u00A0", "\xA0"},
        {"é", "\xE9"},
        {"ÿ", "\xFF"},
        {"€", "\x80"},
        {"‚", "\x82"},
        {"ƒ", "\x83"},
        {"Œ", "\x8C"},
        {"Ž", "\x8E"},
        {"‘", "\x91"},
        {"—", "\x97"},
        {"™", "\x99"},
        {"Ÿ", "\x9F"},
        // Undefined in the code page: Windows carries them as the C1 control of the same number.
        {"\u0081", "\x81"},
        {"\u008D", "\x8D"},
        {"\u008F", "\x8F"},
        {"\u0090", "\x90"},
        {"\u009D", "\x9D"},
        {"Noël à 20 € – «œuvre»", "No\xEBl \xE0 20 \x80 \x96 \xAB\x9Cuvre\xBB"},
    };
    for (const Conversion& row : rows) {
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(Utf8ToWindows1252(row.utf8), row.windows1252);
        EXPECT_EQ(Windows1252ToUtf8(row.windows1252), row.utf8);
    }
}

// The C library's table is an independent reference for the 251 bytes the code page defines.
TEST(CodePage, AgreesWithTheCLibraryOnEveryDefinedByte) {
    const iconv_t toUtf8 = iconv_open("UTF-8", "WINDOWS-1252");
    // iconv_open reports failure as the value -1 cast to its handle type, not as a null pointer.
    if (toUtf8 == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
        GTEST_SKIP() << "the C library has no WINDOWS-1252 converter";
    }
    int checked = 0;
    for (int value = 0; value < 256; ++value) {
        char byte = static_cast<char>(value);
        char utf8[8] = {};
        // iconv moves both pointers and lowers both counts as it works, so they are set up afresh
        // for each byte.
        char* in = &byte;
        char* out = utf8;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof utf8;
        if (iconv(toUtf8, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            continue; // one of the five undefined bytes
        }
        // After the call out points past the last byte written, so the difference is the length:
        // byte 0x80, the euro sign, gives three.
        const std::string expected(utf8, static_cast<std::size_t>(out - utf8));
        SCOPED_TRACE(value);
        EXPECT_EQ(Windows1252ToUtf8(std::string(1, byte)), expected);
        EXPECT_EQ(Utf8ToWindows1252(expected), std::string(1, byte));
        ++checked;
    }
    iconv_close(toUtf8);
    // Without this count, a converter that refused every byte would let the loop pass without
    // comparing anything.
    EXPECT_EQ(checked, 251);
}

// Unlike the comparison with iconv, this includes the five undefined bytes, which must survive the
// trip too.
TEST(CodePage, EveryByteComesBackFromUtf8Unchanged) {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(bytes)), bytes);
}

// The loss is one question mark per character, not per byte, so the four bytes of the emoji give a
// single one. These rows hold in one direction only, as "?" cannot be turned back.
TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    const Conversion rows[] = {
        {"Ā", "?"},
        {"Ł", "?"},
        {"中", "?"},
        {"😀", "?"},
        {"\uFFFD", "?"},
        // Byte 0x80 is the euro sign, so the C1 control U+0080 has no byte of its own.
        {"\u0080", "?"},
        {"\u009F", "?"},
        {"a€Āb", "a\x80?b"},
    };
    for (const Conversion& row : rows) {
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(Utf8ToWindows1252(row.utf8), row.windows1252);
    }
}

// A cut-off sequence that was valid so far counts as one part: E2 82 gives one mark. Where the
// second byte could never follow the first, each byte stands alone, so E0 80 AF gives three. The
// character after a broken sequence is kept, as the "z" rows show.
TEST(CodePage, EachIllFormedPartOfUtf8BecomesOneQuestionMark) {
    const Conversion rows[] = {
        {"\x80", "?"},
        {"\xBF\x80", "??"},
        {"a\xC3", "a?"},
        {"\xC3z", "?z"},
        {"\xE2\x82", "?"},
        {"\xE2\x82z", "?z"},
        {"\xF0\x9F\x98", "?"},
        {"\xC0\xAF", "??"},           // overlong "/"
        {"\xE0\x80\xAF", "???"},      // overlong "/"
        {"\xED\xA0\x80", "???"},      // a surrogate
        {"\xF4\x90\x80\x80", "????"}, // past U+10FFFF
        {"\xFF\xFE", "??"},
        {"\xC3\xA9\xC3", "\xE9?"},
    };
    for (const Conversion& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.utf8));
        EXPECT_EQ(Utf8ToWindows1252(row.utf8), row.windows1252);
    }
}

// The length tells a caller where to continue: for E2 82 z it is 2, which leaves the "z" to be
// read next. It is 0 only in the row with empty text, so a loop advancing by it has to stop there.
// The valid flag separates ill-formed input from a U+FFFD really present in the text.
TEST(CodePage, ReadsOneUtf8CharacterAndSaysHowManyBytesItTook) {
    struct Row {
        std::string text;
        char32_t codePoint;
        std::size_t length;
        bool valid;
    };
    const Row rows[] = {
        {"az", U'a', 1, true},
        {"éz", U'é', 2, true},
        {"€z", U'€', 3, true},
        {"😀z", U'😀', 4, true},
        {"\xE2\x82z", U'\uFFFD', 2, false},
        {"\x80z", U'\uFFFD', 1, false},
        {"", U'\uFFFD', 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.text));
        const Utf8Character character = ReadUtf8Character(row.text);
        EXPECT_EQ(character.codePoint, row.codePoint);
        EXPECT_EQ(character.length, row.length);
        EXPECT_EQ(character.valid, row.valid);
    }
}

} // namespace
} // namespace tamsik
