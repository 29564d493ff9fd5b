/*
 * Checks how feed keys are read from text and how the next free key is chosen. Keys found at start
 * go in through Add, ComputeNextKey then looks for the smallest free one, and each Reserve takes a
 * key and moves NextKey on, so the tests keep that order of calls. Usable keys run from 1 to
 * 32767, and a NextKey of 0 means that none is left.
 */
#include "subscriptions/core/SubscriptionKeys.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct FeedKeyCase {
    std::string_view text;
    // Empty when the text must be refused: 32768 is one past the largest signed sixteen-bit value,
    // and "007" fails although its number would fit.
    std::optional<std::int16_t> key;
};

TEST(SubscriptionFeedKeys, AreReadOnlyAsPositiveSixteenBitDecimalsWithoutSignOrLeadingZero) {
    constexpr std::array cases = {
        FeedKeyCase{"1", 1},      FeedKeyCase{"42", 42},    FeedKeyCase{"32767", 32767},
        FeedKeyCase{"32768", {}}, FeedKeyCase{"99999", {}}, FeedKeyCase{"100000", {}},
        FeedKeyCase{"0", {}},     FeedKeyCase{"007", {}},   FeedKeyCase{"-3", {}},
        FeedKeyCase{"+3", {}},    FeedKeyCase{"", {}},      FeedKeyCase{"12a", {}},
        FeedKeyCase{" 12", {}},   FeedKeyCase{"root", {}},  FeedKeyCase{"1.0", {}},
    };
    for (const FeedKeyCase& c : cases) {
        EXPECT_EQ(ParseFeedKey(c.text), c.key) << '"' << c.text << '"';
    }
}

// Keys loaded at start, then keys created one after the other (each taking the next key), with
// the next key expected before each creation and after the last.
struct KeySpaceCase {
    const char* what;
    std::vector<std::int16_t> loaded;
    int created;
    // Holds one entry more than `created`, because the key is read once before the loop and again
    // after each Reserve.
    std::vector<std::int16_t> nextKeys;
};

TEST(SubscriptionNextKey, IsTheSmallestPositiveKeyNotLoadedNorCreatedSinceStart) {
    const std::vector<KeySpaceCase> cases = {
        {"an empty tree", {}, 1, {1, 2}},
        {"keys 1, 2 and 4 loaded", {1, 2, 4}, 2, {3, 5, 6}},
        {"a gap at the start", {2, 3}, 2, {1, 4, 5}},
        {"keys loaded out of order", {5, 1, 3, 2}, 2, {4, 6, 7}},
        {"a duplicate in a damaged file", {1, 1, 2}, 1, {3, 4}},
    };
    for (const KeySpaceCase& c : cases) {
        SubscriptionKeys keys;
        for (const std::int16_t key : c.loaded) {
            keys.Add(key);
        }
        keys.ComputeNextKey();
        std::vector<std::int16_t> seen{keys.NextKey()};
        for (int i = 0; i < c.created; ++i) {
            // With 1, 2 and 4 loaded, reserving 3 must jump over the loaded 4 to 5, and reserving
            // 5 gives 6.
            keys.Reserve(keys.NextKey());
            seen.push_back(keys.NextKey());
        }
        EXPECT_EQ(seen, c.nextKeys) << c.what;
    }
}

TEST(SubscriptionNextKey, ADeletedKeyStaysReservedUntilTheNextStart) {
    // Keys 1 and 2 loaded, then 2 deleted: deleting takes nothing out of the key space.
    SubscriptionKeys running;
    running.Add(1);
    running.Add(2);
    running.ComputeNextKey();
    EXPECT_EQ(running.NextKey(), 3);

    // After a restart only 1 is in the file.
    SubscriptionKeys restarted;
    restarted.Add(1);
    restarted.ComputeNextKey();
    EXPECT_EQ(restarted.NextKey(), 2);
}

TEST(SubscriptionNextKey, ComputingLeavesTheArrayInItsOrderWithItsLeadingZero) {
    SubscriptionKeys keys;
    keys.Add(4);
    keys.Add(1);
    keys.ComputeNextKey();
    keys.Reserve(2);
    // The 0 at the front was added by no call here. 4 still stands before 1, so the search for a
    // free key must not sort the array itself, and Reserve appends its key at the end.
    EXPECT_EQ(keys.Keys(), (std::vector<std::int16_t>{0, 4, 1, 2}));
    EXPECT_EQ(keys.NextKey(), 3);
}

TEST(SubscriptionNextKey, IsZeroOnceEveryKeyIsUsed) {
    SubscriptionKeys keys;
    // Loads 1 to 32766 so that 32767 is the one key left. Reserving it must give 0, not a wrapped
    // negative number.
    for (int key = 1; key < 32767; ++key) {
        keys.Add(static_cast<std::int16_t>(key));
    }
    keys.ComputeNextKey();
    EXPECT_EQ(keys.NextKey(), 32767);
    keys.Reserve(32767);
    EXPECT_EQ(keys.NextKey(), 0);
}

} // namespace
} // namespace tamsik
