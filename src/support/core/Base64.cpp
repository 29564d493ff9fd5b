/*
 * Converts between bytes and Base64 text. Both directions gather bits, most significant first, in
 * one 32-bit group: three bytes when encoding, four 6-bit values when decoding. The encoder
 * indexes the alphabet directly, while the decoder uses a reverse table built from it at compile
 * time. The decoder has no failing path and calls ReadUtf8Character so that a multi-byte character
 * counts as one value.
 */
#include "support/core/Base64.h"

#include <algorithm>
#include <array>

#include "support/core/CodePage.h"

namespace tamsik {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 76;

// Characters outside the alphabet are 0, like "A".
constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return values;
}();

} // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    const std::size_t encodedLength = (bytes.size() + 2) / 3 * 4;
    // Padding counts towards this length: 57 bytes give exactly 76 characters and no break, 58
    // bytes give 80 and so a break after the 76th.
    const bool breakLines = encodedLength > kLineLength;
    std::string text;
    text.reserve(encodedLength + (breakLines ? encodedLength / kLineLength * 2 : 0));
    std::size_t column = 0;
    const auto put = [&](char c) {
        text.push_back(c);
        if (breakLines && ++column == kLineLength) {
            text += "\r\n";
            column = 0;
        }
    };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        // The bytes a short last group lacks stay zero bits. The single byte 0x4D gives the
        // indexes 19 and 16, then two pads: "TQ==".
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (count > 1) {
            group |= std::uint32_t{bytes[i + 1]} << 8;
        }
        if (count > 2) {
            group |= bytes[i + 2];
        }
        put(kAlphabet[(group >> 18) & 0x3F]);
        put(kAlphabet[(group >> 12) & 0x3F]);
        put(count > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        put(count > 2 ? kAlphabet[group & 0x3F] : '=');
    }
    return text;
}

std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    std::size_t count = 0;
    while (!text.empty()) {
        const char c = text.front();
        if (c == '\r' && text.size() > 1 && text[1] == '\n') {
            text.remove_prefix(2);
            continue;
        }
        std::uint8_t value = 0;
        if (static_cast<unsigned char>(c) < 0x80) {
            text.remove_prefix(1);
            // The count is left alone, so values on both sides of a "=" join the same group.
            if (c == '=') {
                continue;
            }
            value = kValues[static_cast<unsigned char>(c)];
        } else {
            // A non-ASCII character is one character, whatever the length of its UTF-8 form.
            const Utf8Character character = ReadUtf8Character(text);
            text.remove_prefix(character.length);
            // U+0142 has the low byte 0x42, the code of "B", and so counts as 1.
            value = character.valid ? kValues[character.codePoint & 0xFFU] : 0;
        }
        group = (group << 6) | value;
        if (++count == 4) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    // Two values hold 12 bits, of which the top 8 are a byte: "TQ" gives 19 * 64 + 16 = 1232, and
    // 1232 >> 4 is 0x4D. Three values hold 18 bits, hence the shifts by 10 and 2.
    if (count == 2) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (count == 3) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return bytes;
}

} // namespace tamsik
