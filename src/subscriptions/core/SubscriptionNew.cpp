/*
 * Builds the node for a feed about to be subscribed, in memory only: AddFeedElement can then write
 * it to feeds.xml.
 */
#include "subscriptions/core/SubscriptionNew.h"

#include "subscriptions/core/SubscriptionPassword.h"
#include "support/core/GeneralDate.h"

namespace tamsik {

SubscriptionNode NewSubscriptionNode(const FeedToSubscribe& feed, const LocalDateTime& now, clsDES& DESCrypt,
                                     std::string_view passwordKeyPrefix) {
    SubscriptionNode node;
    node.kind = SubscriptionNodeKind::Subscription;
    node.key = feed.key;
    node.name = feed.title;
    SubscriptionSettings& settings = node.settings;
    settings.url = feed.url;
    settings.ttl = feed.channelTtl.empty() ? std::string(subscription_file::kDefaultTtl) : feed.channelTtl;
    settings.cache = subscription_file::kDefaultCache;
    settings.lastupdate = FormatGeneralDate(now);
    // Both or nothing, as in loading, which ignores a user name or password on its own.
    if (!feed.username.empty() && !feed.password.empty()) {
        // The feed's key is part of the cipher key, so the password can be read back only while
        // the subscription keeps this key.
        settings.credentials = SubscriptionCredentials{
            feed.username, EncipherPassword(DESCrypt, passwordKeyPrefix, feed.key, feed.password)};
    }
    return node;
}

} // namespace tamsik
