#include "subscriptions/core/SubscriptionElements.h"

#include "subscriptions/core/SubscriptionKeys.h"
#include "subscriptions/core/SubscriptionNode.h"
#include "support/core/WholeFile.h"

namespace tamsik {

using namespace subscription_file;

std::optional<SubscriptionXml> LoadSubscriptionXml(const std::filesystem::path& feedsXml) {
    const std::optional<std::string> bytes = ReadWholeFile(feedsXml);
    if (!bytes) {
        return std::nullopt;
    }
    SubscriptionXml xml{ParseXml(*bytes), nullptr};
    xml.favoris = RootElement(xml.doc.get(), kRootElement);
    if (xml.favoris == nullptr) {
        return std::nullopt;
    }
    return xml;
}

bool SaveSubscriptionXml(const SubscriptionXml& xml, const std::filesystem::path& feedsXml) {
    const std::string bytes = SerializeXml(xml.doc.get());
    // An empty result stops here, before the old file is touched.
    return !bytes.empty() && WriteWholeFileForOwner(feedsXml, bytes);
}

bool IsSubscriptionElement(const xmlNode* node) {
    return IsElement(node, kFeedElement);
}

bool IsFolderElement(const xmlNode* node) {
    return IsElement(node, kFolderElement) || IsSyncFolderElement(node);
}

bool IsSyncFolderElement(const xmlNode* node) {
    return IsElement(node, kSyncFolderElement);
}

std::string ElementKey(xmlNode* element) {
    if (IsSyncFolderElement(element)) {
        return std::string(kSyncFolderKey);
    }
    return Attribute(element, kKeyAttribute).value_or("");
}

SubscriptionElements::SubscriptionElements(xmlNode* favoris) {
    WalkTree(favoris, true);
    CollectKeys(favoris);
}

xmlNode* SubscriptionElements::Find(std::string_view key) const {
    const auto found = m_byKey.find(key);
    return found == m_byKey.end() ? nullptr : found->second;
}

void SubscriptionElements::WalkTree(xmlNode* parent, bool top) {
    bool syncFolderSeen = false;
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (!IsFolderElement(child) && !IsSubscriptionElement(child)) {
            continue;
        }
        // One account, at the top: another `syncdir` is kept in the file as an unknown element.
        if (IsSyncFolderElement(child)) {
            if (!top || syncFolderSeen) {
                continue;
            }
            syncFolderSeen = true;
            m_byKey.emplace(kSyncFolderKey, child);
            m_usable.insert(child);
            m_inOrder.push_back(child);
            WalkTree(child, false);
            continue;
        }
        const std::optional<std::string> key = Attribute(child, kKeyAttribute);
        if (!key || !ParseFeedKey(*key) || m_byKey.count(*key) != 0) {
            m_skippedKeys.push_back(key.value_or(""));
            continue;
        }
        m_byKey.emplace(*key, child);
        m_usable.insert(child);
        m_inOrder.push_back(child);
        if (IsFolderElement(child)) {
            WalkTree(child, false);
        }
    }
}

void SubscriptionElements::CollectKeys(xmlNode* parent) {
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (IsFolderElement(child) || IsSubscriptionElement(child)) {
            if (const std::optional<std::string> key = Attribute(child, kKeyAttribute)) {
                if (const std::optional<std::int16_t> value = ParseFeedKey(*key)) {
                    m_reservedKeys.push_back(*value);
                }
            }
        }
        // Outside the tests above, so the walk also enters left-out folders, feeds and foreign
        // elements. A key that occurs twice is listed twice.
        CollectKeys(child);
    }
}

// Indexes the whole document on each call; for several lookups, keep one SubscriptionElements. The
// result points into the document, so it outlives the temporary index.
xmlNode* FindNodeByKey(std::string_view key, xmlNode* favoris) {
    return SubscriptionElements(favoris).Find(key);
}

} // namespace tamsik
