#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "subscriptions/core/SubscriptionNode.h"
#include "support/core/LocalDateTime.h"

namespace tamsik {

// feeds.xml read into plain values, from which the tree and the tables are built at start.
struct SubscriptionFileContent {
    std::vector<SubscriptionNode> nodes; // the top level, in display order
    // The root "Favoris" is open when the file holds a subscription anywhere.
    bool rootExpanded = false;
    // Every key the file holds, also those of the elements left out of the tree.
    std::vector<std::int16_t> reservedKeys;
    // The key text of each `dir` or `feed` left out of the tree because its key is missing,
    // invalid or already used by an earlier one (see SubscriptionElements); the file keeps them.
    std::vector<std::string> skippedKeys;
};

// Reads feeds.xml. A subscription without `ttl` gets "60", without `cache` "-7", without
// `lastupdate` the general date form of `now` (it counts as updated at load); it has credentials
// only when both `username` and `password` are there. A missing `name` or `url` reads as empty
// text. The account's `syncdir` reads as a folder with `syncAccount`, its subscriptions with their
// `streamid`. Nothing when the file is missing, unreadable, not XML or without `favoris`: the caller
// warns and must not write the file.
[[nodiscard]] std::optional<SubscriptionFileContent>
LoadSubscriptionFile(const std::filesystem::path& feedsXml, const LocalDateTime& now);

} // namespace tamsik
