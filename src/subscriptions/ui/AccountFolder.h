#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "subscriptions/core/AccountPlan.h"
#include "subscriptions/core/AccountSubscription.h"

class QTreeWidgetItem;

namespace tamsik {

class SubscriptionTree;

// The synchronisation account's folder as whoever synchronises the account sees it: it creates
// and removes the folder and makes what it holds match the server's lists. Its subscriptions are
// ordinary subscription nodes with cache files (feeds/<key>.xml) and keys from the tree's key
// space; feeds.xml keeps each one's stream id. Every change is written into feeds.xml at once,
// whole, as the tree's other edits are; none is reported by the tree's signals of what the user
// did, so that nothing the server said goes back to it. A change that cannot be written is
// warned about as the tree's edits are. Works on `tree`, which outlives it.
class AccountFolder {
public:
    explicit AccountFolder(SubscriptionTree& tree);

    // The account's folder, or null when there is none.
    QTreeWidgetItem* folderNode() const;
    // The account's folder, created at the end of the top level and named `host` when there is
    // none; null when it could not be written.
    QTreeWidgetItem* Create(const QString& host);
    // Removes the account's folder with everything in it, their cache files deleted. False when
    // there is none or it could not be written.
    bool Remove();

    // Makes the account's folder hold the server's labels and subscriptions (see
    // PlanAccountMatch), and keep its labels the tree says were made here: subscriptions that stay keep their
    // keys and cache files, new ones get an empty cache file. False when there is no account's folder or a
    // change could not be written; the changes before it are kept.
    bool Match(const std::vector<std::string>& labels, const std::vector<AccountSubscription>& subscriptions);

    // The key of the account's subscription with this stream id, or nothing.
    std::optional<std::string> KeyOfStream(std::string_view streamId) const;
    // The stream id of the account's subscription with this key, or nothing.
    std::optional<std::string> StreamOfKey(std::string_view key) const;
    // The account's subscriptions in tree order, with their labels.
    std::vector<LocalAccountSubscription> Subscriptions() const;
    // The account's labels in tree order.
    std::vector<LocalAccountLabel> Labels() const;

private:
    QTreeWidgetItem* LabelNode(const std::string& name) const;
    bool AddLabel(const std::string& name);
    bool RemoveSubscription(const std::string& key);
    bool AddSubscription(const AccountSubscription& subscription);
    bool MoveSubscription(const AccountMove& move);
    bool Rename(const AccountChange& change);
    bool Readdress(const AccountChange& change);
    bool RemoveLabel(const std::string& key);
    bool RemoveFolderNode(QTreeWidgetItem* folder);

    SubscriptionTree& m_tree;
};

} // namespace tamsik
