/*
 * Reads and edits the part of the subscription tree that mirrors a synchronisation account. Match
 * drives most of it: it snapshots the local labels and subscriptions, has PlanAccountMatch compare
 * them with the server's lists, and runs the resulting steps in a fixed order, stopping at the
 * first that fails. An edit goes to the stored feeds first, through Written, DeleteFeed or
 * DeleteFolder, and touches the tree nodes only once that has succeeded, so the two stay in step.
 * Nodes, tables and keys all belong to the SubscriptionTree; nothing is cached here, and each step
 * looks its nodes up again by key or name.
 */
#include "subscriptions/ui/AccountFolder.h"

#include <cstdint>

#include <QDir>
#include <QMessageBox>
#include <QTreeWidgetItem>

#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/core/SubscriptionEdits.h"
#include "subscriptions/core/SubscriptionKeys.h"
#include "subscriptions/core/SubscriptionNode.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/TreeOrder.h"
#include "support/core/GeneralDate.h"
#include "support/core/modTimeZone.h"
#include "support/ui/FilePaths.h"
#include "support/ui/Pictures.h"

namespace tamsik {
namespace {

using namespace subscription_file;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string KeyOf(const QTreeWidgetItem* node) {
    return FavoritesTree::NodeKey(node).toStdString();
}

// The picture is what tells a folder from a subscription. The account's own folder is created with
// the same picture, so this is true for it as well.
bool IsFolder(const QTreeWidgetItem* node) {
    return FavoritesTree::IsNode(node, ListPicture::Folder);
}

// The label a node of the account lies in: the account's sub-folder above it, or null directly in
// the account's folder.
const QTreeWidgetItem* LabelNodeOf(const QTreeWidgetItem* node) {
    const QTreeWidgetItem* label = nullptr;
    // Each folder met on the way up overwrites the one before, so the outermost one below the
    // account's folder wins: for account > A > B > feed the result is A, not B. Stopping at the
    // account's folder keeps it from being taken for a label itself.
    for (; node != nullptr && !FavoritesTree::IsSyncAccountFolder(node); node = node->parent()) {
        if (IsFolder(node)) {
            label = node;
        }
    }
    return label;
}

// A folder counts as holding itself, and a null node is held by nothing.
bool Holds(const QTreeWidgetItem* folder, const QTreeWidgetItem* node) {
    for (; node != nullptr; node = node->parent()) {
        if (node == folder) {
            return true;
        }
    }
    return false;
}

} // namespace

AccountFolder::AccountFolder(SubscriptionTree& tree)
    : m_tree(tree) {
}

QTreeWidgetItem* AccountFolder::folderNode() const {
    return m_tree.syncAccountNode();
}

QTreeWidgetItem* AccountFolder::Create(const QString& host) {
    // An existing folder is returned as it is; its name is not changed to the given host.
    if (QTreeWidgetItem* existing = folderNode()) {
        return existing;
    }
    if (m_tree.m_root == nullptr || m_tree.EditsRefused()) {
        return nullptr;
    }
    const std::string key(kSyncFolderKey);
    if (!m_tree.Written(AddSyncFolderElement(m_tree.feedsXml(), host.toStdString(), m_tree.m_tables.unread),
                        host, key)) {
        return nullptr;
    }
    QTreeWidgetItem* folder = m_tree.m_tree.NewNode(ListPicture::Folder, Text(key), host);
    m_tree.m_tree.MarkSyncAccount(folder);
    m_tree.m_root->addChild(folder);
    m_tree.m_root->setExpanded(true);
    // A new account shows its labels at once.
    folder->setExpanded(true);
    return folder;
}

bool AccountFolder::Remove() {
    QTreeWidgetItem* folder = folderNode();
    return folder != nullptr && !m_tree.EditsRefused() && RemoveFolderNode(folder);
}

bool AccountFolder::RemoveFolderNode(QTreeWidgetItem* folder) {
    // Asked before the deletion, because deleting the folder also destroys the nodes inside it and
    // the listed one could no longer be traced to it.
    const bool listedInside = Holds(folder, m_tree.listedNode());
    if (!m_tree.DeleteFolder(folder)) {
        return false;
    }
    // The parent has to be read before the delete: the item's destructor detaches it from the
    // parent and destroys its children, after which only the parent's counts are left to refresh.
    QTreeWidgetItem* parent = folder->parent();
    delete folder;
    m_tree.RecountFolders(parent);
    if (listedInside) {
        m_tree.ChooseNothing();
    }
    return true;
}

std::vector<LocalAccountLabel> AccountFolder::Labels() const {
    std::vector<LocalAccountLabel> labels;
    if (const QTreeWidgetItem* folder = folderNode()) {
        // Only folders directly under the account's folder are labels; deeper ones are not
        // visited, which agrees with LabelNodeOf.
        for (int i = 0; i < folder->childCount(); ++i) {
            if (IsFolder(folder->child(i))) {
                labels.push_back(
                    {KeyOf(folder->child(i)), FavoritesTree::NodeName(folder->child(i)).toStdString()});
            }
        }
    }
    return labels;
}

std::vector<LocalAccountSubscription> AccountFolder::Subscriptions() const {
    std::vector<LocalAccountSubscription> subscriptions;
    for (const QTreeWidgetItem* node : SubscriptionsUnder(folderNode())) {
        const std::string key = KeyOf(node);
        const QTreeWidgetItem* label = LabelNodeOf(node);
        // A subscription lying directly in the account's folder gets an empty label name and an
        // empty label key, and one without a stored stream id gets an empty stream id rather than
        // being left out.
        subscriptions.push_back(
            {key,
             {m_tree.m_tables.streamIds.Get(key).value_or(std::string()),
              FavoritesTree::NodeName(node).toStdString(), FavoritesTree::NodeUrl(node).toStdString(),
              label != nullptr ? FavoritesTree::NodeName(label).toStdString() : std::string()},
             label != nullptr ? KeyOf(label) : std::string()});
    }
    return subscriptions;
}

std::optional<std::string> AccountFolder::KeyOfStream(std::string_view streamId) const {
    // The table is keyed by subscription key, so finding a stream means scanning it. StreamOfKey
    // serves as the filter here: an entry whose node is missing or lies outside the account is
    // passed over and the scan goes on.
    for (const auto& [key, stream] : m_tree.m_tables.streamIds) {
        if (stream == streamId && StreamOfKey(key)) {
            return key;
        }
    }
    return std::nullopt;
}

std::optional<std::string> AccountFolder::StreamOfKey(std::string_view key) const {
    QTreeWidgetItem* const* node = m_tree.m_dicNodes.Find(key);
    if (node == nullptr || !FavoritesTree::InSyncAccount(*node)) {
        return std::nullopt;
    }
    return m_tree.m_tables.streamIds.Get(key);
}

bool AccountFolder::Match(const std::vector<std::string>& labels,
                          const std::vector<AccountSubscription>& subscriptions) {
    if (folderNode() == nullptr || m_tree.EditsRefused()) {
        return false;
    }
    // A label made here stays until its server lists it: the API cannot make an empty one.
    std::vector<std::string> kept = labels;
    // If the server lists News while the tree has News, Drafts and Old, and only Drafts was made
    // here, kept becomes News, Drafts. The search in kept prevents a label the server already
    // lists from being entered twice.
    for (const LocalAccountLabel& local : Labels()) {
        if (m_tree.accountLabelsMadeHere().contains(local.name) &&
            std::find(kept.begin(), kept.end(), local.name) == kept.end()) {
            kept.push_back(local.name);
        }
    }
    // The plan is computed once, from the state before any step. It names subscriptions and labels
    // by key or name, not by node pointer, so a step that deletes nodes leaves nothing dangling
    // for the later ones. After a failure, a new call plans afresh from whatever state was
    // reached.
    const AccountPlan plan = PlanAccountMatch(Labels(), Subscriptions(), kept, subscriptions);
    // Labels come first because AddSubscription and MoveSubscription find their target by name and
    // fail when it does not exist yet.
    for (const std::string& label : plan.labelsToAdd) {
        if (!AddLabel(label)) {
            return false;
        }
    }
    for (const std::string& key : plan.subscriptionsToRemove) {
        if (!RemoveSubscription(key)) {
            return false;
        }
    }
    for (const AccountSubscription& subscription : plan.subscriptionsToAdd) {
        if (!AddSubscription(subscription)) {
            return false;
        }
    }
    for (const AccountMove& move : plan.moves) {
        if (!MoveSubscription(move)) {
            return false;
        }
    }
    for (const AccountChange& rename : plan.renames) {
        if (!Rename(rename)) {
            return false;
        }
    }
    for (const AccountChange& readdress : plan.readdresses) {
        if (!Readdress(readdress)) {
            return false;
        }
    }
    // Labels go last because removing one deletes whatever is still inside it; the moves above
    // must have taken out the subscriptions that stay.
    for (const std::string& key : plan.labelsToRemove) {
        if (!RemoveLabel(key)) {
            return false;
        }
    }
    return true;
}

// The first label of the name, as PlanAccountMatch finds it; the account's folder for none.
QTreeWidgetItem* AccountFolder::LabelNode(const std::string& name) const {
    QTreeWidgetItem* folder = folderNode();
    // An empty name stands for no label, so such a subscription belongs directly in the account's
    // folder. A name that no label bears gives null below, which the callers treat as failure.
    if (folder == nullptr || name.empty()) {
        return folder;
    }
    for (int i = 0; i < folder->childCount(); ++i) {
        if (IsFolder(folder->child(i)) && FavoritesTree::NodeName(folder->child(i)).toStdString() == name) {
            return folder->child(i);
        }
    }
    return nullptr;
}

// Expects the account's folder to exist, which Match checks before it runs any step.
bool AccountFolder::AddLabel(const std::string& name) {
    QTreeWidgetItem* folder = folderNode();
    if (!m_tree.KeyAvailable()) {
        return false;
    }
    const std::int16_t key = m_tree.m_keys.NextKey();
    const std::string keyText = FeedKeyText(key);
    if (!m_tree.Written(
            AddFolderElement(m_tree.feedsXml(), KeyOf(folder), keyText, name, m_tree.m_tables.unread),
            FavoritesTree::NodeName(folder), keyText)) {
        return false;
    }
    folder->addChild(m_tree.m_tree.NewNode(ListPicture::Folder, Text(keyText), Text(name)));
    // Reserved only after the element was written, so a failed write does not use up the key.
    m_tree.m_keys.Reserve(key);
    return true;
}

bool AccountFolder::RemoveSubscription(const std::string& key) {
    QTreeWidgetItem* const* found = m_tree.m_dicNodes.Find(key);
    if (found == nullptr) {
        return false;
    }
    // Copied out of the table before DeleteFeed, since the slot found points to may not outlast
    // the entry.
    QTreeWidgetItem* node = *found;
    // Compared while the node still exists; the answer is needed after it is gone, to clear a list
    // that was showing it.
    const bool listed = m_tree.listedNode() == node;
    if (!m_tree.DeleteFeed(key, FavoritesTree::NodeName(node))) {
        return false;
    }
    QTreeWidgetItem* parent = node->parent();
    delete node;
    m_tree.RecountFolders(parent);
    if (listed) {
        m_tree.ChooseNothing();
    }
    return true;
}

bool AccountFolder::AddSubscription(const AccountSubscription& subscription) {
    QTreeWidgetItem* parent = LabelNode(subscription.label);
    if (parent == nullptr || !m_tree.KeyAvailable()) {
        return false;
    }
    // The one key ties everything together: its text form is the element's key in the feeds, the
    // node's key, the table entry and the name of the cache file.
    const std::int16_t key = m_tree.m_keys.NextKey();
    SubscriptionNode node;
    node.kind = SubscriptionNodeKind::Subscription;
    node.key = FeedKeyText(key);
    node.name = subscription.title;
    node.streamId = subscription.streamId;
    node.settings.url = subscription.url;
    node.settings.ttl = std::string(kDefaultTtl);
    node.settings.cache = std::string(kDefaultCache);
    node.settings.lastupdate = FormatGeneralDate(modTimeZone::LocalNow());
    node.settings.unread = 0;
    if (!m_tree.Written(AddFeedElement(m_tree.feedsXml(), KeyOf(parent), node, m_tree.m_tables.unread),
                        FavoritesTree::NodeName(parent), node.key)) {
        return false;
    }
    QTreeWidgetItem* item = m_tree.m_tree.NewNode(ListPicture::Subscription, Text(node.key), Text(node.name),
                                                  Text(node.settings.url));
    parent->addChild(item);
    // StreamOfKey needs both entries: the node in m_dicNodes to confirm that the key lies in the
    // account, and the stream id in the tables for its result.
    m_tree.m_tables.Enter(node);
    m_tree.m_dicNodes.Set(node.key, item);
    FavoritesTree::SetNodeUnread(item, 0);
    m_tree.m_keys.Reserve(key);
    // The synchronisation fills it; until then the subscription shows an empty list.
    if (!CreateEmptyCacheFile(m_tree.m_dataDirectory, node.key, node.name, node.settings.url)) {
        // A missing cache file is only warned about and the result stays true, because the
        // subscription is already written and in the tree. The box is modal, so Match goes on once
        // it is closed.
        QMessageBox box(
            QMessageBox::Warning, QStringLiteral("Avertissement"),
            QStringLiteral("Le fichier %1 n'a pas pu être créé.")
                .arg(QDir::toNativeSeparators(ToQString(CacheFilePath(m_tree.m_dataDirectory, node.key)))),
            QMessageBox::Ok, &m_tree.m_window);
        // Keeps Qt from reading characters of the path as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    return true;
}

bool AccountFolder::MoveSubscription(const AccountMove& move) {
    QTreeWidgetItem* const* found = m_tree.m_dicNodes.Find(move.key);
    QTreeWidgetItem* target = LabelNode(move.label);
    if (found == nullptr || target == nullptr) {
        return false;
    }
    QTreeWidgetItem* node = *found;
    if (!m_tree.Written(MoveSubscriptionElement(m_tree.feedsXml(), move.key,
                                                {DropPlace::IntoFolder, KeyOf(target)},
                                                m_tree.m_tables.unread),
                        FavoritesTree::NodeName(node), move.key)) {
        return false;
    }
    QTreeWidgetItem* oldParent = node->parent();
    // removeChild detaches the node without deleting it, so the pointer in m_dicNodes stays valid
    // and the subscription keeps its key. Both folders are recounted afterwards, as one lost the
    // node and the other gained it.
    oldParent->removeChild(node);
    target->addChild(node);
    m_tree.RecountFolders(oldParent);
    m_tree.RecountFolders(target);
    return true;
}

bool AccountFolder::Rename(const AccountChange& change) {
    QTreeWidgetItem* const* found = m_tree.m_dicNodes.Find(change.key);
    // The null test must come first, since the arguments of Written dereference found. They pass
    // the name the node still shows; the new one is set only after the write.
    if (found == nullptr ||
        !m_tree.Written(RenameElement(m_tree.feedsXml(), change.key, change.value, m_tree.m_tables.unread),
                        FavoritesTree::NodeName(*found), change.key)) {
        return false;
    }
    FavoritesTree::SetNodeName(*found, Text(change.value));
    return true;
}

// Only the address changes. The key stays, and with it the stream id and the cache file, whose
// path is built from the key.
bool AccountFolder::Readdress(const AccountChange& change) {
    QTreeWidgetItem* const* found = m_tree.m_dicNodes.Find(change.key);
    if (found == nullptr ||
        !m_tree.Written(
            ReaddressSubscriptionElement(m_tree.feedsXml(), change.key, change.value, m_tree.m_tables.unread),
            FavoritesTree::NodeName(*found), change.key)) {
        return false;
    }
    FavoritesTree::SetNodeUrl(*found, Text(change.value));
    return true;
}

bool AccountFolder::RemoveLabel(const std::string& key) {
    QTreeWidgetItem* folder = folderNode();
    // AddLabel does not enter labels in m_dicNodes, so they are found by walking the children. The
    // loop returns right after the removal, as the child indexes have shifted by then.
    for (int i = 0; i < folder->childCount(); ++i) {
        if (IsFolder(folder->child(i)) && KeyOf(folder->child(i)) == key) {
            return RemoveFolderNode(folder->child(i));
        }
    }
    return false;
}

} // namespace tamsik
