#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamsik {

// Base64 with the RFC 4648 alphabet and "=" padding, in the form stored passwords have always
// been written in.

// When the text is longer than 76 characters, CR LF follows every complete 76-character line (so
// a text whose length is a multiple of 76 ends with CR LF); a shorter text has no line break.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// Lenient, as stored text may have been edited by hand: every CR LF pair and every "=" is dropped
// wherever it stands, and any other character outside the alphabet (a lone CR or LF included)
// counts as the value 0. A character counts by the low 8 bits of its code. A last group of 2 or 3
// values gives 1 or 2 bytes; a single value left over carries less than a byte and gives nothing.
// Never fails.
std::vector<std::uint8_t> DecodeBase64(std::string_view text);

} // namespace tamsik
