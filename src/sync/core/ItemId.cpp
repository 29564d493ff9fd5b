/*
 * Converts item ids between their text forms and one 64-bit number. The prefix or a leading '-'
 * selects how a text is read, and all three ways end in ParseDigits, which accepts a text only as
 * a whole.
 */
#include "sync/core/ItemId.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace tamsik {
namespace {

constexpr std::size_t kLongFormDigits = 16;

std::optional<std::uint64_t> ParseDigits(std::string_view digits, int base) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    // An overflow sets `error`; "12x" stops early at the 'x'. A second '-' fails too, since
    // from_chars takes no sign for an unsigned type.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<ItemId> ParseItemId(std::string_view text) {
    if (text.starts_with(kItemIdLongPrefix)) {
        const std::string_view digits = text.substr(kItemIdLongPrefix.size());
        if (digits.size() != kLongFormDigits) {
            return std::nullopt;
        }
        const std::optional<std::uint64_t> value = ParseDigits(digits, 16);
        return value ? std::optional<ItemId>(ItemId{*value}) : std::nullopt;
    }
    if (text.starts_with('-')) {
        // "-1" has magnitude 1, and ~1 + 1 gives ffffffffffffffff.
        const std::optional<std::uint64_t> magnitude = ParseDigits(text.substr(1), 10);
        constexpr std::uint64_t kLowestMagnitude =
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
        // The limit is 2^63, the magnitude of the lowest signed 64-bit number, which is itself
        // accepted.
        if (!magnitude || *magnitude > kLowestMagnitude) {
            return std::nullopt;
        }
        // Two's complement: the bits the signed number has.
        return ItemId{~*magnitude + 1};
    }
    const std::optional<std::uint64_t> value = ParseDigits(text, 10);
    return value ? std::optional<ItemId>(ItemId{*value}) : std::nullopt;
}

std::string ItemIdLongForm(ItemId id) {
    // One more than the digits, for the terminating null. The zero padding keeps the length at the
    // 16 that ParseItemId demands.
    char digits[kLongFormDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(id.value));
    return std::string(kItemIdLongPrefix) + digits;
}

std::string ItemIdDecimal(ItemId id) {
    return std::to_string(id.value);
}

} // namespace tamsik
