#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sync/core/GoogleReaderRequests.h"
#include "sync/core/ItemId.h"

namespace tamsik {

// What the user changed here that the feed server has yet to be told: one write of the Google
// Reader API each, kept in the order they were made (see PendingChanges).

// Items marked read (`read`) or unread.
struct ItemsMarked {
    bool read = true;
    std::vector<ItemId> ids;

    bool operator==(const ItemsMarked&) const = default;
};

// Every item of a stream marked read, those the server received up to an instant (microseconds
// since 1970) or all of them.
struct StreamMarkedRead {
    std::string streamId;
    std::optional<std::int64_t> upToMicroseconds;

    bool operator==(const StreamMarkedRead&) const = default;
};

// A new subscription to the feed at `address`, with its title and label (a name) when given.
struct FeedSubscribed {
    std::string address;
    std::optional<std::string> title;
    std::optional<std::string> label;

    bool operator==(const FeedSubscribed&) const = default;
};

struct StreamUnsubscribed {
    std::string streamId;

    bool operator==(const StreamUnsubscribed&) const = default;
};

// A label renamed: both are names, not stream ids.
struct LabelRenamed {
    std::string from;
    std::string to;

    bool operator==(const LabelRenamed&) const = default;
};

// A label deleted (`disable-tag`), by its name; its subscriptions were unsubscribed before it.
struct LabelDeleted {
    std::string name;

    bool operator==(const LabelDeleted&) const = default;
};

// A subscription renamed or moved between labels is a SubscriptionChange.
using PendingChange = std::variant<ItemsMarked, StreamMarkedRead, FeedSubscribed, StreamUnsubscribed,
                                   SubscriptionChange, LabelRenamed, LabelDeleted>;

} // namespace tamsik
