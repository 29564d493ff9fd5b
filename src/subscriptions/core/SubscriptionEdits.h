#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "subscriptions/core/SubscriptionNode.h"
#include "subscriptions/core/SubscriptionTable.h"

namespace tamsik {

// How an edit of feeds.xml went. Every edit loads the file afresh, changes it and writes it
// whole, or writes nothing at all.
enum class SubscriptionEdit {
    Written,
    // Nothing to change (a subscription dropped on itself); nothing written.
    Unchanged,
    // feeds.xml is missing, unreadable, not XML or without `favoris`. It is kept as it is for
    // the user to repair: the caller warns instead of writing.
    FileUnusable,
    // An element the edit needs (the node's own, a parent folder, a drop target) is not, or no
    // longer, in the file; nothing written, the caller warns.
    NodeMissing,
    // The new element's key is no feed key, or the file already holds it; nothing written.
    KeyUnavailable,
    // The file could not be written (disk full, no permission); the old one is untouched.
    WriteFailed,
};

// The unread count of each subscription whose count is known, by key. Every edit below writes
// them into the `unread` of the `feed` elements along with its change.
using UnreadCounts = SubscriptionTable<int>;

// Appends a `feed` element to the end of the folder `parentKey` (the root's key "root" or an
// empty text for the top level), with `name`, `url`, `key`, `streamid` when the subscription has
// one, `ttl`, `cache` and, when the
// subscription has credentials, `username` and `password`, in this order, then its `unread` when
// its count is known. `lastupdate` waits for SaveTreeState.
[[nodiscard]] SubscriptionEdit AddFeedElement(const std::filesystem::path& feedsXml,
                                              std::string_view parentKey,
                                              const SubscriptionNode& subscription,
                                              const UnreadCounts& unread = {});

// Appends a `dir` element with `name`, `key` and `visible` "1" to the end of `parentKey`.
[[nodiscard]] SubscriptionEdit AddFolderElement(const std::filesystem::path& feedsXml,
                                                std::string_view parentKey, std::string_view key,
                                                std::string_view name, const UnreadCounts& unread = {});

// Appends the account's `syncdir` with `name` and `visible` "1" to the end of the top level; its
// key is "sync". Unchanged, writing nothing, when the file already has the account's folder.
[[nodiscard]] SubscriptionEdit AddSyncFolderElement(const std::filesystem::path& feedsXml,
                                                    std::string_view name, const UnreadCounts& unread = {});

// Gives the folder's or the subscription's element the `name`.
[[nodiscard]] SubscriptionEdit RenameElement(const std::filesystem::path& feedsXml, std::string_view key,
                                             std::string_view name, const UnreadCounts& unread = {});

// Gives the subscription's `feed` element the `url`.
[[nodiscard]] SubscriptionEdit ReaddressSubscriptionElement(const std::filesystem::path& feedsXml,
                                                            std::string_view key, std::string_view url,
                                                            const UnreadCounts& unread = {});

// Removes the subscription's `feed` element. The caller then deletes its cache file and its
// table entries.
[[nodiscard]] SubscriptionEdit RemoveSubscriptionElement(const std::filesystem::path& feedsXml,
                                                         std::string_view key,
                                                         const UnreadCounts& unread = {});

struct FolderRemoval {
    SubscriptionEdit result = SubscriptionEdit::FileUnusable;
    // The subscriptions that went with the folder, at any depth, in document order (only when
    // written): the caller deletes their cache files and their table entries, those of
    // subscriptions being updated included.
    std::vector<std::string> subscriptionKeys;
};

// Removes the folder's `dir` element with everything inside it.
[[nodiscard]] FolderRemoval RemoveFolderElement(const std::filesystem::path& feedsXml, std::string_view key,
                                                const UnreadCounts& unread = {});

// Where a dragged subscription is dropped.
enum class DropPlace {
    BeforeSubscription, // right before the target subscription, in the target's folder
    AfterSubscription,  // right after it
    IntoFolder,         // at the end of the target folder
    ToRoot,             // at the end of the top level; no target
};
struct SubscriptionDrop {
    DropPlace place = DropPlace::ToRoot;
    std::string targetKey;
};

// Moves the subscription's `feed` element. Only subscriptions move: a folder's key gives
// NodeMissing, as does a target of the wrong kind.
[[nodiscard]] SubscriptionEdit MoveSubscriptionElement(const std::filesystem::path& feedsXml,
                                                       std::string_view key, const SubscriptionDrop& drop,
                                                       const UnreadCounts& unread = {});

} // namespace tamsik
