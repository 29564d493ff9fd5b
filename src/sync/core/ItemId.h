#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// One item of a Google Reader API server. The API writes the same id two ways: `stream/items/ids`
// gives it in decimal ("1798880370258782"), `stream/contents` and `stream/items/contents` in the
// long form "tag:google.com,2005:reader/item/" followed by 16 hex digits ("00066412797673de").
// Both name the same 64-bit number, which is what this keeps; servers accept either form back.
struct ItemId {
    std::uint64_t value = 0;

    auto operator<=>(const ItemId&) const = default;
};

inline constexpr std::string_view kItemIdLongPrefix = "tag:google.com,2005:reader/item/";

// Reads either form. Decimal ids may also be negative: the API's first servers wrote the 64 bits
// as a signed number, which is kept here as the same bits. Nothing for any other text, for a
// number past 64 bits and for a long form without exactly 16 hex digits.
std::optional<ItemId> ParseItemId(std::string_view text);

// "tag:google.com,2005:reader/item/" and 16 lower-case hex digits.
std::string ItemIdLongForm(ItemId id);
// The unsigned decimal number.
std::string ItemIdDecimal(ItemId id);

} // namespace tamsik
