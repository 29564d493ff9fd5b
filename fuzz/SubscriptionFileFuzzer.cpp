// feeds.xml as hand edits, older versions and damaged disks leave it. Whatever it holds, the tree
// read from it names every folder and subscription by a key of its own, the one the tables and
// the cache file names rely on, and never one of the keys it reports as left out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ScratchFile.h"
#include "subscriptions/core/SubscriptionFile.h"

namespace {

using namespace tamsik;

// The line of the broken property goes into the report with the input.
void Require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "property of line %d broken\n", line);
        std::abort();
    }
}

// The account's folder has its fixed key, the one that is no number; every other node has a
// number that is its own.
void CollectKeys(const std::vector<SubscriptionNode>& nodes, std::set<std::string>& keys, bool topLevel) {
    for (const SubscriptionNode& node : nodes) {
        Require(node.isFolder() || node.children.empty());
        if (node.syncAccount) {
            Require(topLevel && node.isFolder() && node.key == subscription_file::kSyncFolderKey);
            CollectKeys(node.children, keys, false);
            continue;
        }
        Require(keys.insert(node.key).second);
        const bool digits =
            !node.key.empty() && node.key.size() <= 5 &&
            std::all_of(node.key.begin(), node.key.end(), [](char c) { return c >= '0' && c <= '9'; });
        Require(digits);
        const int key = std::stoi(node.key);
        Require(key >= 1 && key <= 32767 && std::to_string(key) == node.key);
        CollectKeys(node.children, keys, false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = fuzz::WriteScratchFile("feeds.xml", data, size);
    const std::optional<SubscriptionFileContent> content =
        LoadSubscriptionFile(path, LocalDateTime{2002, 9, 7, 10, 0, 0});
    if (!content) {
        return 0;
    }
    std::set<std::string> keys;
    CollectKeys(content->nodes, keys, true);
    for (const std::int16_t reserved : content->reservedKeys) {
        Require(reserved >= 1);
    }
    for (const std::string& key : keys) {
        Require(std::find(content->reservedKeys.begin(), content->reservedKeys.end(),
                          static_cast<std::int16_t>(std::stoi(key))) != content->reservedKeys.end());
    }
    return 0;
}
