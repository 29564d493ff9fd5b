/*
 * Checks that item ids are read from decimal and long hexadecimal texts into one 64-bit number,
 * and written back in both forms. The first table covers reading, refused texts included; the
 * second writes each number and parses the result, so the two directions must agree.
 */
#include "sync/core/ItemId.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct IdRow {
    const char* text;
    std::optional<std::uint64_t> value;
};

void PrintTo(const IdRow& row, std::ostream* out) {
    *out << '"' << row.text << '"';
}

class AnItemIdText : public ::testing::TestWithParam<IdRow> {};

TEST_P(AnItemIdText, NamesTheNumberBothFormsShareOrNothing) {
    const std::optional<ItemId> id = ParseItemId(GetParam().text);
    // Stops the test when one side has a value and the other none; past it, testing id is enough
    // to dereference both.
    ASSERT_EQ(id.has_value(), GetParam().value.has_value());
    if (id) {
        EXPECT_EQ(id->value, *GetParam().value);
    }
}

// A negative decimal is read as two's complement: "-1" is 18446744073709551615, and
// "-9223372036854775808" is 2^63, the lowest accepted. One below that, or 2^64 itself, is refused
// rather than wrapped round. Spaces, a "+" and "0x" are refused as well, and a "-" in the long
// form does not count as one of its 16 digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnItemIdText,
    ::testing::Values(
        // The two forms of one FreshRSS item.
        IdRow{"1798880370258782", 1798880370258782ULL},
        IdRow{"tag:google.com,2005:reader/item/000664127976735e", 1798880370258782ULL},
        IdRow{"tag:google.com,2005:reader/item/000664127976735E", 1798880370258782ULL}, IdRow{"0", 0ULL},
        IdRow{"18446744073709551615", 18446744073709551615ULL},
        IdRow{"tag:google.com,2005:reader/item/ffffffffffffffff", 18446744073709551615ULL},
        // The signed decimal of the first servers: the same 64 bits.
        IdRow{"-1", 18446744073709551615ULL}, IdRow{"-9223372036854775808", 9223372036854775808ULL},
        IdRow{"-9223372036854775809", std::nullopt}, IdRow{"18446744073709551616", std::nullopt},
        IdRow{"", std::nullopt}, IdRow{"-", std::nullopt}, IdRow{"12a", std::nullopt},
        IdRow{" 12", std::nullopt}, IdRow{"+12", std::nullopt}, IdRow{"0x12", std::nullopt},
        // The long form has exactly 16 hex digits.
        IdRow{"tag:google.com,2005:reader/item/664127976735e", std::nullopt},
        IdRow{"tag:google.com,2005:reader/item/0000664127976735e", std::nullopt},
        IdRow{"tag:google.com,2005:reader/item/", std::nullopt},
        IdRow{"tag:google.com,2005:reader/item/000664127976735g", std::nullopt},
        IdRow{"tag:google.com,2005:reader/item/-00664127976735e", std::nullopt},
        IdRow{"tag:google.com,2005:reader/feed/000664127976735e", std::nullopt}));

struct FormsRow {
    std::uint64_t value;
    const char* longForm;
    const char* decimal;
};

class AnItemId : public ::testing::TestWithParam<FormsRow> {};

// Large values are written in decimal without a sign, although the signed form is accepted when
// read.
TEST_P(AnItemId, IsWrittenInBothFormsAndReadBackFromEach) {
    const ItemId id{GetParam().value};
    EXPECT_EQ(ItemIdLongForm(id), GetParam().longForm);
    EXPECT_EQ(ItemIdDecimal(id), GetParam().decimal);
    EXPECT_EQ(ParseItemId(ItemIdLongForm(id)), id);
    EXPECT_EQ(ParseItemId(ItemIdDecimal(id)), id);
}

// 0 shows the padding to 16 digits, and the largest value fills all of them with "f".
INSTANTIATE_TEST_SUITE_P(
    Values, AnItemId,
    ::testing::Values(FormsRow{0, "tag:google.com,2005:reader/item/0000000000000000", "0"},
                      FormsRow{1798880370258782ULL, "tag:google.com,2005:reader/item/000664127976735e",
                               "1798880370258782"},
                      FormsRow{18446744073709551615ULL, "tag:google.com,2005:reader/item/ffffffffffffffff",
                               "18446744073709551615"}));

} // namespace
} // namespace tamsik
