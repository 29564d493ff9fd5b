#include "subscriptions/core/SubscriptionEdits.h"

#include <algorithm>
#include <optional>

#include "subscriptions/core/SubscriptionElements.h"
#include "subscriptions/core/SubscriptionKeys.h"
#include "subscriptions/core/SubscriptionPlacement.h"
#include "subscriptions/core/UnreadCount.h"

namespace tamsik {
namespace {

using namespace subscription_file;

// feeds.xml loaded for one edit, with the elements the tree is made of.
struct OpenFile {
    // `elements` holds bare pointers into the document `xml` owns, so the two are kept and dropped
    // together.
    SubscriptionXml xml;
    SubscriptionElements elements;
};

std::optional<OpenFile> Open(const std::filesystem::path& feedsXml) {
    std::optional<SubscriptionXml> xml = LoadSubscriptionXml(feedsXml);
    if (!xml) {
        return std::nullopt;
    }
    // Read out before the move: the braces below are evaluated left to right, so `*xml` is already
    // moved from when the elements are built. The move passes on ownership of the document, and
    // its nodes stay where they are.
    xmlNode* favoris = xml->favoris;
    return OpenFile{std::move(*xml), SubscriptionElements(favoris)};
}

// The subscriptions still in the file below `parent`. The edit may have removed elements the
// file was opened with, so the document itself is walked.
void WriteUnreadCounts(const OpenFile& file, xmlNode* parent, const UnreadCounts& unread) {
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (!file.elements.IsUsable(child)) {
            continue;
        }
        if (IsFolderElement(child)) {
            WriteUnreadCounts(file, child, unread);
        } else if (const int* count = unread.Find(Attribute(child, kKeyAttribute).value_or(""))) {
            SetAttribute(child, kUnreadAttribute, UnreadCountText(*count));
        }
    }
}

// The counts go along with every write, so that a run that ends without its shutdown loses none
// of those known when the tree last changed.
SubscriptionEdit Save(const OpenFile& file, const std::filesystem::path& feedsXml,
                      const UnreadCounts& unread) {
    WriteUnreadCounts(file, file.xml.favoris, unread);
    return SaveSubscriptionXml(file.xml, feedsXml) ? SubscriptionEdit::Written
                                                   : SubscriptionEdit::WriteFailed;
}

// Folders and subscriptions share one key space, so the lookup may find the other kind; checking
// the kind here turns a folder's key into nullptr.
xmlNode* UsableFeed(const OpenFile& file, std::string_view key) {
    xmlNode* element = file.elements.Find(key);
    return IsSubscriptionElement(element) ? element : nullptr;
}

xmlNode* UsableFolder(const OpenFile& file, std::string_view key) {
    xmlNode* element = file.elements.Find(key);
    return IsFolderElement(element) ? element : nullptr;
}

// The root's element for the root's key, else the folder's; nullptr when there is no such folder.
xmlNode* ParentElement(const OpenFile& file, std::string_view parentKey) {
    // Tested before the lookup because the index does not contain `favoris` itself, and "root"
    // can't be any element's key since it is no valid feed key.
    if (parentKey.empty() || parentKey == kRootKey) {
        return file.xml.favoris;
    }
    return UsableFolder(file, parentKey);
}

// Tests the reserved keys and not Find, which knows usable elements only. With a feed of key 7
// inside a left-out folder, Find("7") gives nullptr, yet 7 is taken: a second 7 placed earlier in
// the file would then claim the key.
bool KeyAvailable(const OpenFile& file, std::string_view key) {
    const std::optional<std::int16_t> value = ParseFeedKey(key);
    const std::vector<std::int16_t>& reserved = file.elements.ReservedKeys();
    return value && std::find(reserved.begin(), reserved.end(), *value) == reserved.end();
}

// Depth-first, which gives document order; folder keys themselves are not listed. Left-out
// elements are passed over because their key may belong to a subscription that stays. If folder 3
// holds feed 4 and a second feed with key 2, while the usable feed 2 stands earlier outside the
// folder, the result is just "4", and the caller keeps the cache of feed 2.
void CollectSubscriptionKeys(const OpenFile& file, xmlNode* folder, std::vector<std::string>& keys) {
    for (xmlNode* child = folder->children; child != nullptr; child = child->next) {
        if (!file.elements.IsUsable(child)) {
            continue;
        }
        if (IsFolderElement(child)) {
            CollectSubscriptionKeys(file, child, keys);
        } else {
            keys.push_back(Attribute(child, kKeyAttribute).value_or(""));
        }
    }
}

// One attribute of the element `find` takes for `key` set to `value`, and the file saved.
template <typename Find>
SubscriptionEdit SetOneAttribute(const std::filesystem::path& feedsXml, std::string_view key,
                                 std::string_view attribute, std::string_view value,
                                 const UnreadCounts& unread, Find find) {
    const std::optional<OpenFile> file = Open(feedsXml);
    if (!file) {
        return SubscriptionEdit::FileUnusable;
    }
    xmlNode* element = find(*file, key);
    if (element == nullptr) {
        return SubscriptionEdit::NodeMissing;
    }
    SetAttribute(element, attribute, value);
    return Save(*file, feedsXml, unread);
}

} // namespace

SubscriptionEdit AddFeedElement(const std::filesystem::path& feedsXml, std::string_view parentKey,
                                const SubscriptionNode& subscription, const UnreadCounts& unread) {
    const std::optional<OpenFile> file = Open(feedsXml);
    if (!file) {
        return SubscriptionEdit::FileUnusable;
    }
    if (subscription.isFolder() || !KeyAvailable(*file, subscription.key)) {
        return SubscriptionEdit::KeyUnavailable;
    }
    xmlNode* parent = ParentElement(*file, parentKey);
    if (parent == nullptr) {
        return SubscriptionEdit::NodeMissing;
    }
    const SubscriptionSettings& settings = subscription.settings;
    xmlNode* feed = AppendChildElement(parent, kFeedElement);
    SetAttribute(feed, kNameAttribute, subscription.name);
    SetAttribute(feed, kUrlAttribute, settings.url);
    SetAttribute(feed, kKeyAttribute, subscription.key);
    if (!subscription.streamId.empty()) {
        SetAttribute(feed, kStreamIdAttribute, subscription.streamId);
    }
    SetAttribute(feed, kTtlAttribute, settings.ttl);
    SetAttribute(feed, kCacheAttribute, settings.cache);
    if (settings.credentials) {
        SetAttribute(feed, kUsernameAttribute, settings.credentials->username);
        SetAttribute(feed, kPasswordAttribute, settings.credentials->password);
    }
    if (settings.unread) {
        SetAttribute(feed, kUnreadAttribute, UnreadCountText(*settings.unread));
    }
    return Save(*file, feedsXml, unread);
}

SubscriptionEdit AddFolderElement(const std::filesystem::path& feedsXml, std::string_view parentKey,
                                  std::string_view key, std::string_view name, const UnreadCounts& unread) {
    const std::optional<OpenFile> file = Open(feedsXml);
    if (!file) {
        return SubscriptionEdit::FileUnusable;
    }
    if (!KeyAvailable(*file, key)) {
        return SubscriptionEdit::KeyUnavailable;
    }
    xmlNode* parent = ParentElement(*file, parentKey);
    if (parent == nullptr) {
        return SubscriptionEdit::NodeMissing;
    }
    xmlNode* folder = AppendChildElement(parent, kFolderElement);
    SetAttribute(folder, kNameAttribute, name);
    SetAttribute(folder, kKeyAttribute, key);
    SetAttribute(folder, kVisibleAttribute, kFolderShownOpen);
    return Save(*file, feedsXml, unread);
}

SubscriptionEdit AddSyncFolderElement(const std::filesystem::path& feedsXml, std::string_view name,
                                      const UnreadCounts& unread) {
    const std::optional<OpenFile> file = Open(feedsXml);
    if (!file) {
        return SubscriptionEdit::FileUnusable;
    }
    if (file->elements.Find(kSyncFolderKey) != nullptr) {
        return SubscriptionEdit::Unchanged;
    }
    xmlNode* folder = AppendChildElement(file->xml.favoris, kSyncFolderElement);
    SetAttribute(folder, kNameAttribute, name);
    SetAttribute(folder, kVisibleAttribute, kFolderShownOpen);
    return Save(*file, feedsXml, unread);
}

SubscriptionEdit RenameElement(const std::filesystem::path& feedsXml, std::string_view key,
                               std::string_view name, const UnreadCounts& unread) {
    return SetOneAttribute(
        feedsXml, key, kNameAttribute, name, unread,
        [](const OpenFile& file, std::string_view found) { return file.elements.Find(found); });
}

SubscriptionEdit ReaddressSubscriptionElement(const std::filesystem::path& feedsXml, std::string_view key,
                                              std::string_view url, const UnreadCounts& unread) {
    return SetOneAttribute(feedsXml, key, kUrlAttribute, url, unread, UsableFeed);
}

SubscriptionEdit RemoveSubscriptionElement(const std::filesystem::path& feedsXml, std::string_view key,
                                           const UnreadCounts& unread) {
    const std::optional<OpenFile> file = Open(feedsXml);
    if (!file) {
        return SubscriptionEdit::FileUnusable;
    }
    xmlNode* feed = UsableFeed(*file, key);
    if (feed == nullptr) {
        return SubscriptionEdit::NodeMissing;
    }
    DetachElement(feed);
    return Save(*file, feedsXml, unread);
}

FolderRemoval RemoveFolderElement(const std::filesystem::path& feedsXml, std::string_view key,
                                  const UnreadCounts& unread) {
    const std::optional<OpenFile> file = Open(feedsXml);
    if (!file) {
        return {SubscriptionEdit::FileUnusable, {}};
    }
    xmlNode* folder = UsableFolder(*file, key);
    if (folder == nullptr) {
        return {SubscriptionEdit::NodeMissing, {}};
    }
    std::vector<std::string> keys;
    CollectSubscriptionKeys(*file, folder, keys);
    DetachElement(folder);
    const SubscriptionEdit result = Save(*file, feedsXml, unread);
    if (result != SubscriptionEdit::Written) {
        keys.clear();
    }
    return {result, std::move(keys)};
}

SubscriptionEdit MoveSubscriptionElement(const std::filesystem::path& feedsXml, std::string_view key,
                                         const SubscriptionDrop& drop, const UnreadCounts& unread) {
    const std::optional<OpenFile> file = Open(feedsXml);
    if (!file) {
        return SubscriptionEdit::FileUnusable;
    }
    xmlNode* feed = UsableFeed(*file, key);
    if (feed == nullptr) {
        return SubscriptionEdit::NodeMissing;
    }
    xmlNode* target = nullptr;
    switch (drop.place) {
    case DropPlace::BeforeSubscription:
    case DropPlace::AfterSubscription:
        target = UsableFeed(*file, drop.targetKey);
        break;
    case DropPlace::IntoFolder:
        target = UsableFolder(*file, drop.targetKey);
        break;
    case DropPlace::ToRoot:
        target = file->xml.favoris;
        break;
    }
    if (target == nullptr) {
        return SubscriptionEdit::NodeMissing;
    }
    if (target == feed) {
        return SubscriptionEdit::Unchanged;
    }
    XmlNodePtr moved = DetachElement(feed);
    switch (drop.place) {
    case DropPlace::BeforeSubscription:
        InsertElementBefore(target, std::move(moved));
        break;
    case DropPlace::AfterSubscription:
        InsertElementAfter(target, std::move(moved));
        break;
    case DropPlace::IntoFolder:
    case DropPlace::ToRoot:
        AppendElement(target, std::move(moved));
        break;
    }
    return Save(*file, feedsXml, unread);
}

} // namespace tamsik
