#include "subscriptions/core/SubscriptionFile.h"

#include "subscriptions/core/SubscriptionElements.h"
#include "subscriptions/core/UnreadCount.h"
#include "support/core/GeneralDate.h"

namespace tamsik {
namespace {

using namespace subscription_file;

// The fallback stands in for a missing attribute only; a text that is there is not checked, so a
// `ttl` of "abc" stays "abc".
std::string AttributeOr(xmlNode* element, std::string_view name, std::string_view fallback) {
    return Attribute(element, name).value_or(std::string(fallback));
}

SubscriptionNode ReadSubscription(xmlNode* element, const std::string& loadMoment) {
    SubscriptionNode node;
    node.kind = SubscriptionNodeKind::Subscription;
    node.key = AttributeOr(element, kKeyAttribute, "");
    node.name = AttributeOr(element, kNameAttribute, "");
    SubscriptionSettings& settings = node.settings;
    settings.url = AttributeOr(element, kUrlAttribute, "");
    settings.ttl = AttributeOr(element, kTtlAttribute, kDefaultTtl);
    settings.cache = AttributeOr(element, kCacheAttribute, kDefaultCache);
    settings.lastupdate = AttributeOr(element, kLastUpdateAttribute, loadMoment);
    std::optional<std::string> username = Attribute(element, kUsernameAttribute);
    std::optional<std::string> password = Attribute(element, kPasswordAttribute);
    if (username && password) {
        settings.credentials = SubscriptionCredentials{std::move(*username), std::move(*password)};
    }
    settings.etag = AttributeOr(element, kEtagAttribute, "");
    settings.lastModified = AttributeOr(element, kLastModifiedAttribute, "");
    if (const std::optional<std::string> unread = Attribute(element, kUnreadAttribute)) {
        settings.unread = ParseUnreadCount(*unread);
    }
    node.streamId = AttributeOr(element, kStreamIdAttribute, "");
    return node;
}

// Fills `nodes` with the usable children of `parent`; true when a subscription lies among them
// at any depth.
bool ReadChildren(xmlNode* parent, const SubscriptionElements& elements, const std::string& loadMoment,
                  std::vector<SubscriptionNode>& nodes) {
    bool holdsSubscription = false;
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (!elements.IsUsable(child)) {
            continue;
        }
        if (IsSubscriptionElement(child)) {
            nodes.push_back(ReadSubscription(child, loadMoment));
            holdsSubscription = true;
            continue;
        }
        SubscriptionNode folder;
        folder.kind = SubscriptionNodeKind::Folder;
        folder.key = ElementKey(child);
        folder.name = AttributeOr(child, kNameAttribute, "");
        folder.visible = Attribute(child, kVisibleAttribute);
        folder.syncAccount = IsSyncFolderElement(child);
        const bool folderHoldsSubscription = ReadChildren(child, elements, loadMoment, folder.children);
        // Showing a subscription opens every folder above it; a folder stored closed is then
        // closed again, after its own content, so its open sub-folders stay open inside it.
        folder.expanded = folderHoldsSubscription && folder.visible != kFolderShownClosed;
        holdsSubscription = holdsSubscription || folderHoldsSubscription;
        nodes.push_back(std::move(folder));
    }
    return holdsSubscription;
}

} // namespace

std::optional<SubscriptionFileContent> LoadSubscriptionFile(const std::filesystem::path& feedsXml,
                                                            const LocalDateTime& now) {
    const std::optional<SubscriptionXml> xml = LoadSubscriptionXml(feedsXml);
    if (!xml) {
        return std::nullopt;
    }
    // Points into `xml`, so it must not outlive this call; the keys below are copied out.
    const SubscriptionElements elements(xml->favoris);
    SubscriptionFileContent content;
    content.rootExpanded = ReadChildren(xml->favoris, elements, FormatGeneralDate(now), content.nodes);
    content.reservedKeys = elements.ReservedKeys();
    content.skippedKeys = elements.SkippedKeys();
    return content;
}

} // namespace tamsik
