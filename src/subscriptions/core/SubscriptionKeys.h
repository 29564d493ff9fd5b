#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsik {

// A feed key as feeds.xml writes it: decimal digits without sign or leading zero, 1 to 32767.
// Anything else ("", "0", "007", "-3", "40000", "12a") gives nothing.
[[nodiscard]] std::optional<std::int16_t> ParseFeedKey(std::string_view text);

// The key as text: the tree node's key, the tables' key and the cache file's name.
std::string FeedKeyText(std::int16_t key);

// The key space of folders and subscriptions. Every key loaded from feeds.xml or created since
// start stays here until the program ends, deleted ones included, so that a key is never given
// out twice in one run: a late download or a cache file still named after a deleted subscription
// cannot be mistaken for a new one. The subscription tree owns one for the whole run.
class SubscriptionKeys {
public:
    // Takes a key loaded from the file; call ComputeNextKey once all are in.
    void Add(std::int16_t key);
    // The smallest positive key not among those added, in NextKey. Duplicates among them do not
    // matter (a damaged feeds.xml may hold some).
    void ComputeNextKey();
    // Marks a key given to a new folder or subscription as used and computes the next one.
    void Reserve(std::int16_t key);

    // The key the next created folder or subscription gets; 0 once all 32767 are used.
    std::int16_t NextKey() const { return m_iNextKey; }
    // In the order they were added, after the 0 every array starts with.
    const std::vector<std::int16_t>& Keys() const { return m_aiKeys; }

private:
    std::vector<std::int16_t> m_aiKeys{0};
    std::int16_t m_iNextKey = 1;
};

} // namespace tamsik
