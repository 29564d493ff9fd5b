#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsik {

// Names and defaults of feeds.xml.
namespace subscription_file {

inline constexpr std::string_view kRootElement = "favoris";
inline constexpr std::string_view kFolderElement = "dir";
inline constexpr std::string_view kFeedElement = "feed";
// The synchronisation account's folder, directly under `favoris`: its `dir` are the server's
// labels, its `feed` the account's subscriptions. Older versions skip it whole.
inline constexpr std::string_view kSyncFolderElement = "syncdir";

inline constexpr std::string_view kNameAttribute = "name";
inline constexpr std::string_view kKeyAttribute = "key";
inline constexpr std::string_view kVisibleAttribute = "visible";
inline constexpr std::string_view kUrlAttribute = "url";
inline constexpr std::string_view kTtlAttribute = "ttl";
inline constexpr std::string_view kCacheAttribute = "cache";
inline constexpr std::string_view kLastUpdateAttribute = "lastupdate";
inline constexpr std::string_view kUsernameAttribute = "username";
inline constexpr std::string_view kPasswordAttribute = "password";
// What the feed's server said of its last answer, sent back so that an unchanged feed costs it
// nothing but a short answer.
inline constexpr std::string_view kEtagAttribute = "etag";
inline constexpr std::string_view kLastModifiedAttribute = "lastmodified";
// The subscription's unread items as its cache file last held them, so that the tree shows its
// counts at start without reading every cache file.
inline constexpr std::string_view kUnreadAttribute = "unread";
// The server's id of an account subscription ("feed/12"); other subscriptions have none.
inline constexpr std::string_view kStreamIdAttribute = "streamid";

inline constexpr std::string_view kDefaultTtl = "60";
// A week, and expired items are never deleted.
inline constexpr std::string_view kDefaultCache = "-7";
inline constexpr std::string_view kFolderShownOpen = "1";
inline constexpr std::string_view kFolderShownClosed = "0";

// The key of the tree's root node "Favoris"; no element has it, edits take it for `favoris`.
inline constexpr std::string_view kRootKey = "root";
// The key of the account's folder in the tree; its `syncdir` has no `key`. It is no feed key: an
// older version reserves only the keys of `dir` and `feed` elements, and would otherwise give the
// folder's key to one of its own.
inline constexpr std::string_view kSyncFolderKey = "sync";

} // namespace subscription_file

// The credentials of a protected feed as feeds.xml keeps them.
struct SubscriptionCredentials {
    std::string username;
    std::string password; // enciphered under the password key, in Base64

    bool operator==(const SubscriptionCredentials&) const = default;
};

// What a subscription keeps besides its key and name, with the defaults filled in.
struct SubscriptionSettings {
    std::string url;
    std::string ttl;        // update interval in minutes
    std::string cache;      // cache period in days; negative: expired items are never deleted
    std::string lastupdate; // the last update in the general date form, or the text the file held
    std::optional<SubscriptionCredentials> credentials;
    std::string etag;          // empty when the server gave none
    std::string lastModified;  // likewise
    std::optional<int> unread; // nothing when the file kept no count

    bool operator==(const SubscriptionSettings&) const = default;
};

enum class SubscriptionNodeKind { Folder, Subscription };

// One folder or subscription of feeds.xml as plain values; `children` are in display order.
struct SubscriptionNode {
    SubscriptionNodeKind kind = SubscriptionNodeKind::Subscription;
    std::string key;
    std::string name;

    // A folder's. `visible` is the attribute as the file holds it; `expanded` is how the tree
    // shows the folder after loading: open when it holds a subscription at any depth and its
    // `visible` is not "0".
    std::optional<std::string> visible;
    bool expanded = false;
    // The synchronisation account's folder (`syncdir`), named for the server's host.
    bool syncAccount = false;
    std::vector<SubscriptionNode> children;

    // A subscription's.
    SubscriptionSettings settings;
    // The server's stream id of an account subscription; empty for the others.
    std::string streamId;

    bool isFolder() const { return kind == SubscriptionNodeKind::Folder; }
    bool operator==(const SubscriptionNode&) const = default;
};

} // namespace tamsik
