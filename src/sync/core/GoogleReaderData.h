#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sync/core/ItemId.h"

namespace tamsik {

// What the answers of the Google Reader API hold, as the client reads them: plain values, the
// server's texts as UTF-8. Fields the server leaves out are empty (texts) or 0 (numbers).

// A label or state a subscription or an item is in.
struct Category {
    // "user/-/label/Tech"
    std::string id;
    // "Tech"
    std::string label;

    bool operator==(const Category&) const = default;
};

struct Subscription {
    // The server's own id: "feed/12" on FreshRSS, "feed/<address>" on others.
    std::string id;
    std::string title;
    // The feed's address.
    std::string url;
    // The site's address.
    std::string htmlUrl;
    std::vector<Category> categories;

    bool operator==(const Subscription&) const = default;
};

// A label (type "folder" or "tag") or a state (no type) of `tag/list`.
struct Tag {
    std::string id;
    std::string type;

    bool operator==(const Tag&) const = default;
};

// The unread items of one stream: a subscription, a label, or the reading list.
struct UnreadCount {
    std::string id;
    std::int64_t count = 0;
    // When the newest of them arrived, in microseconds since 1970.
    std::int64_t newestItemMicroseconds = 0;

    bool operator==(const UnreadCount&) const = default;
};

// One page of `stream/items/ids`.
struct ItemIdsPage {
    std::vector<ItemId> ids;
    // For the next page's `c=`; empty on the last page.
    std::string continuation;

    bool operator==(const ItemIdsPage&) const = default;
};

struct Item {
    ItemId id;
    std::string title;
    std::string author;
    // The item's text in HTML: its content, else its summary. Untrusted markup.
    std::string html;
    // The first alternate link: the item's page.
    std::string url;
    // Seconds since 1970.
    std::int64_t published = 0;
    std::int64_t updated = 0;
    // When the server received it, in microseconds since 1970: what `ot=` and `ts=` compare.
    std::int64_t timestampMicroseconds = 0;
    // The subscription it came from ("feed/12"), its title and its site.
    std::string originStreamId;
    std::string originTitle;
    std::string originHtmlUrl;
    // States and labels: kReadState, kStarredState, "user/-/label/Tech", ...
    std::vector<std::string> categories;

    bool isRead() const;
    bool isStarred() const;
    bool operator==(const Item&) const = default;
};

// One page of `stream/contents`.
struct ItemsPage {
    std::vector<Item> items;
    std::string continuation;

    bool operator==(const ItemsPage&) const = default;
};

} // namespace tamsik
