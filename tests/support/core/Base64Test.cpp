/*
 * Checks Base64 encoding against fixed texts, its line breaking at 76 characters, and a decoder
 * that accepts far more than the encoder produces. Bytes and Sequence supply the input, and the
 * last test joins both directions in a round trip over many lengths.
 */
#include "support/core/Base64.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Sequence(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The factor 37 is odd, so the values repeat only after 256 steps and a sequence of at
        // least 256 bytes holds every byte value. The first ones are 11, 48 and 85.
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return bytes;
}

// The rows cover all three lengths of the last group. FB FF splits into the six-bit values 62, 63
// and 60, which reaches both non-alphanumeric characters and gives "+/8=".
TEST(Base64, EncodesGroupsOfThreeBytesAndPadsTheLastGroup) {
    const std::pair<std::vector<std::uint8_t>, std::string> rows[] = {
        {Bytes(""), ""},
        {Bytes("a"), "YQ=="},
        {Bytes("ab"), "YWI="},
        {Bytes("abc"), "YWJj"},
        {Bytes("foobar"), "Zm9vYmFy"},
        {{0xFB, 0xFF}, "+/8="},
        {{0x00, 0x10, 0x83, 0xFF}, "ABCD/w=="},
    };
    for (const auto& [bytes, text] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(EncodeBase64(bytes), text);
    }
}

// A full line holds 57 bytes, as 19 groups of three give 76 characters. Exactly 57 bytes get no
// break, but 114 bytes make two full lines and a break after each, hence the empty last line.
TEST(Base64, BreaksLinesOnlyInTextsLongerThan76Characters) {
    struct Row {
        std::size_t bytes;
        std::vector<std::size_t> lineLengths; // between the CR LF pairs, the last one after it
    };
    const Row rows[] = {
        {56, {76}}, {57, {76}}, {58, {76, 4}}, {114, {76, 76, 0}}, {115, {76, 76, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        const std::vector<std::uint8_t> bytes = Sequence(row.bytes);
        const std::string text = EncodeBase64(bytes);
        std::vector<std::size_t> lineLengths;
        std::string joined;
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find("\r\n", start);
            // On the last line end is npos, and substr limits the oversized count to the remaining
            // text.
            const std::string_view line = std::string_view(text).substr(start, end - start);
            lineLengths.push_back(line.size());
            joined += line;
            if (end == std::string::npos) {
                break;
            }
            start = end + 2;
        }
        EXPECT_EQ(lineLengths, row.lineLengths);
        // Looking for either character alone also catches a stray CR or LF that the split on pairs
        // would leave inside a line.
        EXPECT_EQ(text.find_first_of("\r\n"),
                  row.lineLengths.size() > 1 ? std::size_t{76} : std::string::npos);
        EXPECT_EQ(DecodeBase64(joined), bytes);
    }
}

// Padding is skipped wherever it stands, and so is a CR LF pair, but a lone CR or LF counts as a
// zero value. In "\r\r\n\n" the middle pair drops out and two zeros remain, 12 bits, which yield
// one zero byte.
TEST(Base64, DecodesTheFormsStoredTextMayTake) {
    const std::pair<std::string, std::vector<std::uint8_t>> rows[] = {
        {"YWJj", Bytes("abc")},
        {"YW\r\nJj", Bytes("abc")},
        {"YWJj==", Bytes("abc")},
        {"Y=W=Jj", Bytes("abc")},
        {"YWJj\r\n", Bytes("abc")},
        {"YWI=", Bytes("ab")},
        {"YWI", Bytes("ab")},
        {"YQ==", Bytes("a")},
        {"YQ", Bytes("a")},
        {"", {}},
        {"====", {}},
        {"\r\n\r\n", {}},
        // A single value left over carries less than a byte.
        {"YWJjY", Bytes("abc")},
        {"Q", {}},
        // Anything outside the alphabet counts as 0, like "A": "YWAj" is 61 60 23.
        {"YWAj", {0x61, 0x60, 0x23}},
        {"YW\nj", {0x61, 0x60, 0x23}},
        {"YW\rj", {0x61, 0x60, 0x23}},
        {"YW*j", {0x61, 0x60, 0x23}},
        {"YW\xFFj", {0x61, 0x60, 0x23}},
        {"YWéj", {0x61, 0x60, 0x23}},
        {"\r\r\n\n", {0x00}},
        // A character counts by the low 8 bits of its code: "š" (U+0161) reads as "a".
        {"YWšj", {0x61, 0x66, 0xA3}},
    };
    for (const auto& [text, bytes] : rows) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(DecodeBase64(text), bytes);
    }
}

// Going up to 300 covers each remainder modulo three, texts with and without line breaks, and
// every byte value.
TEST(Base64, EveryLengthAndByteValueComesBackUnchanged) {
    for (std::size_t size = 0; size <= 300; ++size) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> bytes = Sequence(size);
        EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
    }
}

} // namespace
} // namespace tamsik
