#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "support/core/Xml.h"

namespace tamsik {

// feeds.xml as loaded for one reading or one edit. Nothing keeps it beyond that: every edit
// loads the file afresh.
struct SubscriptionXml {
    XmlDocPtr doc;
    xmlNode* favoris = nullptr;
};

// Nothing when the file is missing, unreadable, not XML, or its document element is not
// `favoris`.
[[nodiscard]] std::optional<SubscriptionXml> LoadSubscriptionXml(const std::filesystem::path& feedsXml);

// Writes the document whole over feeds.xml, readable by the user alone since it holds the
// enciphered passwords. False when nothing could be written; the old file is then untouched.
[[nodiscard]] bool SaveSubscriptionXml(const SubscriptionXml& xml, const std::filesystem::path& feedsXml);

// Which `dir` and `feed` elements of feeds.xml make up the tree. The tree, the tables and the
// cache files all rely on a key naming one folder or subscription, and a file edited by hand can
// break that. So, walking the children of `favoris` and of every usable folder in document
// order, an element is usable when its key is a valid feed key that no earlier usable element
// holds; a left-out folder is left out with everything inside it. Edits never change what is
// left out (only deleting a folder deletes everything inside it), so a damaged file keeps its
// data for the user to repair. The first `syncdir` directly under `favoris` is usable as a
// folder is; other elements (a `syncdir` anywhere else among them), and anything inside a `feed`,
// are no part of the tree. Built over one loaded document, whose elements it points into: it lives no longer
// than the document.
class SubscriptionElements {
public:
    explicit SubscriptionElements(xmlNode* favoris);

    // The usable element with this key, or nullptr; never the `favoris` element itself.
    xmlNode* Find(std::string_view key) const;
    bool IsUsable(const xmlNode* element) const { return m_usable.count(element) != 0; }
    // In document order.
    const std::vector<xmlNode*>& Usable() const { return m_inOrder; }

    // Every valid feed key a `dir` or `feed` element holds anywhere in the file, left-out ones
    // included, so that no key already in the file is given to a new folder or subscription.
    const std::vector<std::int16_t>& ReservedKeys() const { return m_reservedKeys; }
    // The key text of each element left out (empty when it has none), not counting those inside
    // a left-out folder.
    const std::vector<std::string>& SkippedKeys() const { return m_skippedKeys; }

private:
    void WalkTree(xmlNode* parent, bool top);
    void CollectKeys(xmlNode* parent);

    std::map<std::string, xmlNode*, std::less<>> m_byKey;
    std::unordered_set<const xmlNode*> m_usable;
    std::vector<xmlNode*> m_inOrder;
    std::vector<std::int16_t> m_reservedKeys;
    std::vector<std::string> m_skippedKeys;
};

bool IsSubscriptionElement(const xmlNode* node);
// A `dir`, or the account's `syncdir`: both hold folders and subscriptions.
bool IsFolderElement(const xmlNode* node);
bool IsSyncFolderElement(const xmlNode* node);

// The element's key: its `key`, empty when it has none, and "sync" for the account's `syncdir`.
std::string ElementKey(xmlNode* element);

// The usable element under `favoris` whose `key` is exactly `key`, or nullptr; the root's key
// "root" is never found, callers then use `favoris` itself.
xmlNode* FindNodeByKey(std::string_view key, xmlNode* favoris);

} // namespace tamsik
