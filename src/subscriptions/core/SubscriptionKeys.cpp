/*
 * Converts feed keys between text and number and finds the smallest free one. Used keys are only
 * ever added, and the next key is worked out again from all of them.
 */
#include "subscriptions/core/SubscriptionKeys.h"

#include <algorithm>
#include <limits>

namespace tamsik {

std::optional<std::int16_t> ParseFeedKey(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.front() == '0' ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // Five digits give at most 99999, so the sum can't overflow an int; "40000" gets this far and
    // fails the range test below.
    int value = 0;
    for (const char digit : text) {
        value = value * 10 + (digit - '0');
    }
    if (value > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

std::string FeedKeyText(std::int16_t key) {
    return std::to_string(key);
}

void SubscriptionKeys::Add(std::int16_t key) {
    m_aiKeys.push_back(key);
}

void SubscriptionKeys::ComputeNextKey() {
    std::vector<std::int16_t> sorted = m_aiKeys;
    std::sort(sorted.begin(), sorted.end());
    // Counts up while the sorted keys follow without a gap. For 0, 1, 2, 2, 5 the counter reaches
    // 3, skips the second 2 and stops at 5, so 3 is next. The 0 in every array makes the result at
    // least 1.
    int counter = 0;
    for (const std::int16_t key : sorted) {
        if (key < counter) {
            continue; // a duplicate
        }
        if (key != counter) {
            break;
        }
        ++counter;
    }
    // With 0 to 32767 all taken the counter ends at 32768, which does not fit the type.
    m_iNextKey = counter > std::numeric_limits<std::int16_t>::max() ? std::int16_t{0}
                                                                    : static_cast<std::int16_t>(counter);
}

void SubscriptionKeys::Reserve(std::int16_t key) {
    Add(key);
    ComputeNextKey();
}

} // namespace tamsik
