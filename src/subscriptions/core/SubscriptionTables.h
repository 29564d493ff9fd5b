#pragma once

#include <string>
#include <string_view>

#include "subscriptions/core/SubscriptionNode.h"
#include "subscriptions/core/SubscriptionTable.h"

namespace tamsik {

class SubscriptionKeys;
struct SubscriptionFileContent;

// What the program keeps about each subscription while it runs, keyed by the feed key as text.
// Each table has an entry for every subscription in the tree, but `usernames` and `passwords`,
// which have one for exactly the subscriptions with credentials. Updates, the scheduler and the
// properties dialog change them; they reach feeds.xml only through SaveTreeState at shutdown.
// The subscription tree owns them for the whole run.
struct SubscriptionTables {
    SubscriptionTable<std::string> updatettl;   // interval in minutes
    SubscriptionTable<std::string> updatecache; // cache period in days; negative: never delete
    // The last update in the general date form; a subscription not yet updated since start keeps
    // the text its `lastupdate` held.
    SubscriptionTable<std::string> updatedate;
    // "0" until the expiry pass has run for the subscription since start (or since its cache
    // period changed), then "1".
    SubscriptionTable<std::string> havecache;
    SubscriptionTable<std::string> usernames;
    SubscriptionTable<std::string> passwords; // enciphered, in Base64, as feeds.xml holds them
    // The validators of each subscription's last answer that had them (ETag, Last-Modified).
    SubscriptionTable<std::string> etags;
    SubscriptionTable<std::string> lastmodified;
    // The unread items of each subscription whose count is known: kept in feeds.xml, taken again
    // whenever its cache file is read.
    SubscriptionTable<int> unread;
    // The server's stream id of each account subscription.
    SubscriptionTable<std::string> streamIds;

    // Enters a subscription loaded from the file or just created, with `havecache` "0".
    void Enter(const SubscriptionNode& subscription);
    // Forgets a deleted subscription, so that the scheduler no longer sees it.
    void Remove(std::string_view key);
};

// Fills the tables with every subscription of a loaded file, in document order, gives the key
// space every key the file holds and computes the next key.
void EnterLoadedTree(const SubscriptionFileContent& content, SubscriptionTables& tables,
                     SubscriptionKeys& keys);

} // namespace tamsik
