#pragma once

#include <string>
#include <string_view>

#include "subscriptions/core/SubscriptionNode.h"
#include "support/core/LocalDateTime.h"

namespace tamsik {

class clsDES;

// A feed about to be subscribed, as its caller knows it.
struct FeedToSubscribe {
    std::string key;        // the key space's next key, as text
    std::string title;      // the channel title: the subscription's name for good
    std::string url;        // the address it will be updated from
    std::string channelTtl; // the channel's `ttl`, empty when it gives none
    // The credentials of a feed opened after a login; the import wizard leaves both empty.
    std::string username;
    std::string password; // in the clear
};

// The subscription a new `feed` element and the tables get: interval the channel's `ttl` or
// "60", cache period "-7", last update `now`, and credentials only when both the user name and
// the password are given, the password enciphered under the password key.
SubscriptionNode NewSubscriptionNode(const FeedToSubscribe& feed, const LocalDateTime& now, clsDES& DESCrypt,
                                     std::string_view passwordKeyPrefix);

} // namespace tamsik
