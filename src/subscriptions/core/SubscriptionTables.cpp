/*
 * Turns the node tree read from feeds.xml into the flat run-time tables and takes single
 * subscriptions out of them again. EnterLoadedTree walks the nodes depth first, hands each
 * subscription to Enter, and then gives the file's reserved keys to the key space.
 * SubscriptionTable puts a set entry at the end, so the order of these calls is the order the
 * tables are later walked in.
 */
#include "subscriptions/core/SubscriptionTables.h"

#include <vector>

#include "subscriptions/core/SubscriptionFile.h"
#include "subscriptions/core/SubscriptionKeys.h"

namespace tamsik {
namespace {

// A folder gets no entry of its own; its subscriptions are entered where the folder stands among
// its siblings.
void EnterSubscriptions(const std::vector<SubscriptionNode>& nodes, SubscriptionTables& tables) {
    for (const SubscriptionNode& node : nodes) {
        if (node.isFolder()) {
            EnterSubscriptions(node.children, tables);
        } else {
            tables.Enter(node);
        }
    }
}

} // namespace

// Also fits a key entered before: optional values the node lacks are removed, so nothing stale
// stays under the key.
void SubscriptionTables::Enter(const SubscriptionNode& subscription) {
    const std::string& key = subscription.key;
    const SubscriptionSettings& settings = subscription.settings;
    updatettl.Set(key, settings.ttl);
    updatecache.Set(key, settings.cache);
    updatedate.Set(key, settings.lastupdate);
    havecache.Set(key, "0");
    if (settings.credentials) {
        usernames.Set(key, settings.credentials->username);
        passwords.Set(key, settings.credentials->password);
    } else {
        usernames.Remove(key);
        passwords.Remove(key);
    }
    // An empty text is stored as no entry, so Find gives nullptr for a value that was not given.
    const auto enterIfGiven = [&key](SubscriptionTable<std::string>& table, const std::string& value) {
        if (value.empty()) {
            table.Remove(key);
        } else {
            table.Set(key, value);
        }
    };
    enterIfGiven(etags, settings.etag);
    enterIfGiven(lastmodified, settings.lastModified);
    enterIfGiven(streamIds, subscription.streamId);
    // A count of 0 is a known count and is entered; only a missing one removes the entry.
    if (settings.unread) {
        unread.Set(key, *settings.unread);
    } else {
        unread.Remove(key);
    }
}

// `key` must not view a key held inside these tables: the first removal would free that text while
// the later ones still need it. Tables without the key are left as they are.
void SubscriptionTables::Remove(std::string_view key) {
    updatettl.Remove(key);
    updatecache.Remove(key);
    updatedate.Remove(key);
    havecache.Remove(key);
    usernames.Remove(key);
    passwords.Remove(key);
    etags.Remove(key);
    lastmodified.Remove(key);
    unread.Remove(key);
    streamIds.Remove(key);
}

void EnterLoadedTree(const SubscriptionFileContent& content, SubscriptionTables& tables,
                     SubscriptionKeys& keys) {
    EnterSubscriptions(content.nodes, tables);
    for (const std::int16_t key : content.reservedKeys) {
        keys.Add(key);
    }
    // Comes after the loop, so that the next key is worked out with all the file's keys known.
    keys.ComputeNextKey();
}

} // namespace tamsik
