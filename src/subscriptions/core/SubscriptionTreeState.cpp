/*
 * Carries the state of the running program back into feeds.xml by loading the file afresh, setting
 * attributes on its usable elements and saving it once at the end. The file decides which elements
 * exist: a table entry whose key has no element here is not written, and no element is created or
 * removed. Folders take their state from `openFolders`, subscriptions from the tables, both looked
 * up by the element's key.
 */
#include "subscriptions/core/SubscriptionTreeState.h"

#include <optional>

#include "subscriptions/core/SubscriptionElements.h"
#include "subscriptions/core/SubscriptionTables.h"
#include "subscriptions/core/UnreadCount.h"

namespace tamsik {
namespace {

using namespace subscription_file;

// A key without an entry leaves the attribute as the file has it, so a gap in a table never erases
// a stored value.
void SetFromTable(xmlNode* element, std::string_view attribute, const SubscriptionTable<std::string>& table,
                  std::string_view key) {
    if (const std::string* value = table.Find(key)) {
        SetAttribute(element, attribute, *value);
    }
}

// Only attributes the element has: credentials are written whole when subscribing, and a file
// edited since to hold half of them is left so.
void SetExistingFromTable(xmlNode* element, std::string_view attribute,
                          const SubscriptionTable<std::string>& table, std::string_view key) {
    if (Attribute(element, attribute)) {
        SetFromTable(element, attribute, table, key);
    }
}

// Called for elements that are not folders. The first group of attributes is added where missing,
// the credentials are not.
void WriteSubscription(xmlNode* feed, const std::string& key, const SubscriptionTables& tables) {
    SetFromTable(feed, kTtlAttribute, tables.updatettl, key);
    SetFromTable(feed, kCacheAttribute, tables.updatecache, key);
    SetFromTable(feed, kLastUpdateAttribute, tables.updatedate, key);
    SetFromTable(feed, kEtagAttribute, tables.etags, key);
    SetFromTable(feed, kLastModifiedAttribute, tables.lastmodified, key);
    // This table holds numbers, so the count is turned into the decimal digits ParseUnreadCount
    // reads; a known 0 is written as "0".
    if (const int* unread = tables.unread.Find(key)) {
        SetAttribute(feed, kUnreadAttribute, UnreadCountText(*unread));
    }
    // `usernames` answers for both tables, since SubscriptionTables::Enter sets or removes the two
    // together.
    if (tables.usernames.Contains(key)) {
        SetExistingFromTable(feed, kUsernameAttribute, tables.usernames, key);
        SetExistingFromTable(feed, kPasswordAttribute, tables.passwords, key);
    }
}

} // namespace

SubscriptionEdit SaveTreeState(const std::filesystem::path& feedsXml, const FolderOpenStates& openFolders,
                               const SubscriptionTables& tables) {
    const std::optional<SubscriptionXml> xml = LoadSubscriptionXml(feedsXml);
    if (!xml) {
        return SubscriptionEdit::FileUnusable;
    }
    // The elements are nodes of the document `xml` holds, so what is set through them is what
    // SaveSubscriptionXml writes below.
    const SubscriptionElements elements(xml->favoris);
    for (xmlNode* element : elements.Usable()) {
        const std::string key = ElementKey(element);
        if (IsFolderElement(element)) {
            // A folder missing from the map is skipped and not taken for closed.
            const auto open = openFolders.find(key);
            if (open != openFolders.end()) {
                SetAttribute(element, kVisibleAttribute,
                             open->second ? kFolderShownOpen : kFolderShownClosed);
            }
        } else {
            WriteSubscription(element, key, tables);
        }
    }
    // Until this call the changes exist only in memory; one save covers them all.
    return SaveSubscriptionXml(*xml, feedsXml) ? SubscriptionEdit::Written : SubscriptionEdit::WriteFailed;
}

} // namespace tamsik
