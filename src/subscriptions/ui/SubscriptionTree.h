#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>

#include "subscriptions/core/SubscriptionEdits.h"
#include "subscriptions/core/SubscriptionKeys.h"
#include "subscriptions/core/SubscriptionNode.h"
#include "subscriptions/core/SubscriptionTable.h"
#include "subscriptions/core/SubscriptionTables.h"
#include "subscriptions/ui/HomePageDisplay.h"

class QLineEdit;
class QTreeWidgetItem;
class QWidget;

namespace tamsik {

class CommandDispatch;
class CommandSet;
class FavoritesTree;
class FeedDocument;
class FeedOnDisplay;
class UnreadCountPass;
class clsDES;

// The subscription tree: the folders and subscriptions of feeds.xml as the nodes of `tvwFavoris`,
// the per-subscription tables and the key space, kept in step. It loads them at start and puts
// their state back at shutdown; it subscribes, creates folders, deletes and moves, each change
// written into feeds.xml at once, and shows the subscription chosen in the tree.
//
// The synchronisation account's folder (see AccountFolder) holds ordinary folders and
// subscriptions, which read, count and are marked read as any others. Its subscriptions stay in it
// and no other enters it: a drag across its edge is refused with a warning, and what is imported
// into it goes to the top level instead. A feed subscribed into it goes to its server (see
// accountSubscriptionRequested), unless it needs a login, which the server cannot be given: that
// one goes to the top level. A new folder made in it is a label, directly
// in the account's folder. What the user moves, adds or deletes there is reported by the
// account's signals for its server to hear of.
//
// A feeds.xml that cannot be read at start is never written during that run: the tree shows the
// root alone and every edit warns instead, so the user's file waits to be repaired.
//
// Registers the commands "ajouter", "supprimer", "mnuSupprimer", "mnuNouveauDossier",
// "proprietes" and "mnuProprietes", and empties them when destroyed. Owns the tables and the key
// space; the nodes belong to the tree control `tree`, the control, the address box, buttons and
// menus to the main window `window`. This object is a child of the window; `commands`,
// `dispatch`, `feed`, `home` and `DESCrypt` outlive it.
class SubscriptionTree : public QObject {
    Q_OBJECT
public:
    SubscriptionTree(QWidget& window, FavoritesTree& tree, QLineEdit& txtURL, CommandSet& commands,
                     CommandDispatch& dispatch, FeedOnDisplay& feed, HomePageDisplay& home,
                     std::filesystem::path dataDirectory, std::string passwordKeyPrefix, clsDES& DESCrypt);
    ~SubscriptionTree() override;

    // Builds the tree, the tables and the key space from feeds.xml; warns when it cannot be read.
    void LoadTree();
    // Writes the folders' open states and the tables into feeds.xml; nothing when the file could
    // not be read at start. Shows nothing, since it runs at shutdown.
    [[nodiscard]] SubscriptionEdit SaveTreeState();

    // Subscribes the feed on display (no document: the toolbar's "ajouter", after an address was
    // opened, downloaded into tmp.xml) or `document` (the import wizard's, never with
    // credentials, whose file becomes the cache file) from `url` (empty: the address box's text),
    // at the end of the selected folder (nothing selected: the one selected when the feed on
    // display was opened). Asks first when the toolbar subscribes an address already subscribed.
    void AddFeed(const FeedDocument* document = nullptr, const QString& url = {});
    // Subscribes `document` from `url` as AddFeed does, at the end of `folder` (a folder or the
    // root) instead of the selected one; the selection stays as it was.
    void AddFeedInto(QTreeWidgetItem* folder, const FeedDocument& document, const QString& url);
    // A new folder `name` at the end of `node` (a folder or the root; for a subscription its
    // folder, for null the root), written into feeds.xml at once. Null, once the user was warned
    // why, when it could not be written.
    QTreeWidgetItem* AddFolder(QTreeWidgetItem* node, const QString& name);
    // The subscription anywhere in the tree whose address is `address` as a person means it
    // (SameFeedAddress); null when there is none.
    QTreeWidgetItem* FindSubscription(std::string_view address) const;
    // Loads a subscription's cache file into the feed on display and lists it.
    void ShowFeed(QTreeWidgetItem* node);
    void DeleteNode(QTreeWidgetItem* node);
    void NewFolder(QTreeWidgetItem* node);
    void ShowProperties();

    FavoritesTree& tvwFavoris() const { return m_tree; }
    QTreeWidgetItem* rootNode() const { return m_root; }
    // The tree's selected node, or null.
    QTreeWidgetItem* selectedNode() const;
    // The node whose content the item list shows (a subscription's items, a folder's empty list);
    // null for a feed opened from an address or a file, or nothing.
    QTreeWidgetItem* listedNode() const;
    // `node` chosen and shown, as a click on it does.
    void ChooseNode(QTreeWidgetItem* node);

    SubscriptionTables& tables() { return m_tables; }
    const SubscriptionTables& tables() const { return m_tables; }
    // Each subscription's node, by key.
    const SubscriptionTable<QTreeWidgetItem*>& dicNodes() const { return m_dicNodes; }
    const SubscriptionKeys& keys() const { return m_keys; }
    // Shows the subscription as being updated (true) or not; false for a key without a node.
    bool setUpdating(std::string_view key, bool updating);

    std::filesystem::path feedsXml() const;

    // The subscription holds `unread` unread items: its node, its folders and the root show it,
    // and feeds.xml keeps it at shutdown. Nothing for a key without a node.
    void ShowUnread(const std::string& key, int unread);
    // The read and deletion marks of the feed on display changed: its subscription's count follows.
    void CountFeedOnDisplay();
    // Reads, on a thread of its own, the cache files of the subscriptions whose count feeds.xml
    // did not keep. A count taken meanwhile from a cache file read here wins over the pass's.
    void CountUnreadInBackground();
    // Whether the pass of CountUnreadInBackground still reads.
    bool countingInBackground() const { return m_countPass != nullptr; }
    // The unread items of every subscription together.
    int unreadTotal() const;

    // The synchronisation account's folder, or null when there is none.
    QTreeWidgetItem* syncAccountNode() const;
    // The names of the account's labels made here that its server does not list yet: the
    // matching of the server's lists keeps them (see AccountFolder::Match).
    const std::set<std::string>& accountLabelsMadeHere() const { return m_accountLabelsMadeHere; }
    void setAccountLabelsMadeHere(std::set<std::string> names) { m_accountLabelsMadeHere = std::move(names); }

signals:
    void unreadTotalChanged(int unread);
    // A subscription was made, its node and cache file in place.
    void subscriptionAdded(const std::string& key);

    // What the user did in the synchronisation account's folder, once written into feeds.xml,
    // for the server to hear of. A label is a sub-folder's name; empty for the account's folder
    // itself. AccountFolder's matching of the server's lists reports none of these.
    void accountSubscriptionMoved(const std::string& key, const QString& fromLabel, const QString& toLabel);
    // The subscription's node is gone, and with it its key: the stream id names it.
    void accountSubscriptionDeleted(const std::string& streamId);
    void accountLabelAdded(const QString& label);
    // The label went with everything in it, each subscription reported before it.
    void accountLabelDeleted(const QString& label);
    // The account's folder went with everything in it.
    void accountFolderDeleted();
    // The toolbar's "ajouter" while the account's folder or a node in it is chosen: the feed at
    // `address` is for the account's server to subscribe to, into `label` (empty: no label).
    // Nothing was made here; the next synchronisation brings the server's subscription.
    void accountSubscriptionRequested(const QString& address, const QString& title, const QString& label);

private:
    // The engine's side of the account's folder works on the nodes and tables directly, without
    // the messages and signals of what the user does.
    friend class AccountFolder;

    // Adds the nodes under `parent`, each showing its count; returns what they hold together.
    int AddTreeNodes(const std::vector<SubscriptionNode>& nodes, QTreeWidgetItem* parent);
    // `folder` and every folder above it count again what they hold.
    void RecountFolders(QTreeWidgetItem* folder);
    void BackgroundCounted(const QString& key, int unread);
    // Once the nodes are in the tree, which a node must be in to open.
    void ShowOpenStates(const std::vector<SubscriptionNode>& nodes, QTreeWidgetItem* parent);

    void tvwFavoris_NodeClick(QTreeWidgetItem* node);
    void tvwFavoris_NodeRightClick(QTreeWidgetItem* node);
    void tvwFavoris_KeyMoved(QTreeWidgetItem* node);
    void tvwFavoris_DeleteKey();
    void tvwFavoris_NodeDropped(const QString& draggedKey, QTreeWidgetItem* target, bool above);
    void MoveDroppedSubscription(const QString& draggedKey, QTreeWidgetItem* target, bool above);
    void FeedShown();
    // What a click on the node shows: a subscription's items, a folder's start page and empty list.
    void ShowNode(QTreeWidgetItem* node);
    void ShowFolder(QTreeWidgetItem* folder);
    // The toolbar's and the pop-up's commands for the node (none: the feed opened, if any).
    void ShowCommandStates(QTreeWidgetItem* node);
    // The tree highlights what the list shows, and the commands follow.
    void HighlightListedNode();
    QTreeWidgetItem* FindNode(const QString& key) const;
    void ShowHomePageAndEmptyList();
    // After a deletion nothing is chosen, so that a second click deletes nothing more.
    void ChooseNothing();
    // The name of a subscription to an address that means the same as `url`.
    std::optional<QString> SubscribedName(const QString& url) const;

    // The user's new folder in the account's folder: a label, directly in it.
    void AddLabel(const QString& name);
    // The account's side of a deletion the user confirmed, reported once done.
    void ReportAccountDeletion(bool accountFolder, const QString& label,
                               const std::vector<std::string>& streamIds);
    // The label of an account node: the name of the account's sub-folder it lies in (the node
    // itself for a label), empty directly in the account's folder.
    QString LabelOf(const QTreeWidgetItem* node) const;
    bool DeleteFolder(QTreeWidgetItem* node);
    bool DeleteFeed(const std::string& key, const QString& name);
    void ForgetSubscription(const std::string& key);
    QString ShownFeedsXml() const;
    void WarnUnusableFile() const;
    // An edit refused for an unreadable file at start; warns.
    bool EditsRefused() const;
    // False with a warning when the key space is used up.
    bool KeyAvailable() const;
    // Warns about an edit that was not written; true when it was.
    bool Written(SubscriptionEdit edit, const QString& nodeName, std::string_view key);

    QWidget& m_window;
    QLineEdit& m_txtURL;
    CommandSet& m_commands;
    CommandDispatch& m_dispatch;
    FeedOnDisplay& m_feed;
    HomePageDisplay& m_home;
    std::filesystem::path m_dataDirectory;
    std::string m_passwordKeyPrefix;
    clsDES& m_DESCrypt;
    FavoritesTree& m_tree;

    QTreeWidgetItem* m_root = nullptr;
    SubscriptionTables m_tables;
    SubscriptionTable<QTreeWidgetItem*> m_dicNodes;
    SubscriptionKeys m_keys;
    bool m_fileUnusable = false;
    // What the item list shows: the content of the node with this key (a subscription's items, a
    // folder's empty list), else the feed opened from an address or a file when
    // `m_openedFeedListed`, else nothing.
    QString m_listedNodeKey;
    bool m_openedFeedListed = false;
    // The node chosen when a feed was opened from an address or a file, which takes the highlight
    // away: a subscription made while nothing is chosen goes where that node says.
    QString m_chosenBeforeOpening;
    UnreadCountPass* m_countPass = nullptr; // a child, while it reads
    std::set<std::string> m_accountLabelsMadeHere;
};

} // namespace tamsik
