/*
 * Keeps the tree of folders and subscriptions, the tables held by subscription key and feeds.xml
 * in step while the user browses and edits. LoadTree comes first: it makes m_root, from which
 * counting, saving and editing start. An edit writes feeds.xml, and only when Written answers true
 * are the tree, the tables and the unread counts changed, so a failed write leaves nothing to
 * undo. m_listedNodeKey names the node whose contents are listed, which can differ from the
 * selected one until HighlightListedNode brings the selection back to it. Changes inside the
 * synchronisation account's folder are announced by signals.
 */
#include "subscriptions/ui/SubscriptionTree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidgetItemIterator>

#include "subscriptions/core/AddressRules.h"
#include "subscriptions/core/FeedAddressComparison.h"
#include "subscriptions/core/SitePictureFiles.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/core/SubscriptionFile.h"
#include "subscriptions/core/SubscriptionNew.h"
#include "subscriptions/core/SubscriptionTreeState.h"
#include "subscriptions/core/UnreadCount.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/PropertiesCommand.h"
#include "subscriptions/ui/TreeOrder.h"
#include "subscriptions/ui/UnreadCountPass.h"
#include "support/core/modTimeZone.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/CommandSet.h"
#include "support/ui/FilePaths.h"
#include "support/ui/Pictures.h"

namespace tamsik {
namespace {

using subscription_file::kRootKey;

// The pop-up opens a little off the cursor, so that the first item is not under it.
const QPoint kPopUpOffset(5, 5);

// fromStdString reads the bytes as UTF-8, so the text handed in must be UTF-8 for its accents to
// survive.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Returns only once the box is closed. Its event loop runs meanwhile, so timers and signals are
// still served: the object must be in a consistent state before this is called.
void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    // File and node names are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// A question that loses or doubles something on Oui: Enter, or a second click, answers Non.
bool Confirmed(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox question(icon, title, text, QMessageBox::Yes | QMessageBox::No, owner);
    question.setTextFormat(Qt::PlainText);
    question.setDefaultButton(QMessageBox::No);
    // Only Yes counts. Closing the box with Escape gives another result and is a refusal too.
    return question.exec() == QMessageBox::Yes;
}

// Goes by the picture the node bears. While setUpdating shows SubscriptionUpdating the answer is
// false, so a subscription being updated is not loaded by a click, deleted or dragged.
bool IsSubscription(const QTreeWidgetItem* node) {
    return FavoritesTree::IsNode(node, ListPicture::Subscription);
}

// The root bears TreeRoot and is no folder here, which keeps it from being deleted. The account's
// folder is one, made with the same picture and then marked.
bool IsFolder(const QTreeWidgetItem* node) {
    return FavoritesTree::IsNode(node, ListPicture::Folder);
}

std::string KeyOf(const QTreeWidgetItem* node) {
    return FavoritesTree::NodeKey(node).toStdString();
}

// Shown when a drag would cross the border of the account's folder in either direction; the drop
// is refused before feeds.xml is touched.
const QString kAccountBoundary =
    QStringLiteral("Les abonnements du compte de synchronisation restent dans son dossier ; "
                   "les autres n'y entrent pas.");

} // namespace

// Wires the signals and commands but loads nothing. The window owns this object as its parent; the
// other references must outlive it, since the destructor still uses the dispatch.
SubscriptionTree::SubscriptionTree(QWidget& window, FavoritesTree& tree, QLineEdit& txtURL,
                                   CommandSet& commands, CommandDispatch& dispatch, FeedOnDisplay& feed,
                                   HomePageDisplay& home, std::filesystem::path dataDirectory,
                                   std::string passwordKeyPrefix, clsDES& DESCrypt)
    : QObject(&window)
    , m_window(window)
    , m_txtURL(txtURL)
    , m_commands(commands)
    , m_dispatch(dispatch)
    , m_feed(feed)
    , m_home(home)
    , m_dataDirectory(std::move(dataDirectory))
    , m_passwordKeyPrefix(std::move(passwordKeyPrefix))
    , m_DESCrypt(DESCrypt)
    , m_tree(tree) {
    setObjectName(QStringLiteral("SubscriptionTree"));
    connect(&m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node, int) { tvwFavoris_NodeClick(node); });
    connect(&m_tree, &FavoritesTree::nodeRightClicked, this, &SubscriptionTree::tvwFavoris_NodeRightClick);
    connect(&m_tree, &FavoritesTree::keyMovedTo, this, &SubscriptionTree::tvwFavoris_KeyMoved);
    connect(&m_tree, &FavoritesTree::deleteKeyPressed, this, &SubscriptionTree::tvwFavoris_DeleteKey);
    connect(&m_tree, &FavoritesTree::nodeDropped, this, &SubscriptionTree::tvwFavoris_NodeDropped);
    // A drag does not change which node is listed, so the highlight goes back to that node when
    // the drag is over.
    connect(&m_tree, &FavoritesTree::dragEnded, this, &SubscriptionTree::HighlightListedNode);
    connect(&m_feed, &FeedOnDisplay::shown, this, &SubscriptionTree::FeedShown);

    // The node is looked up when a command runs, so the selection at that moment counts. kDelete
    // and kDeleteNode do the same thing here, as do the two properties commands, but
    // ShowCommandStates enables kProperties and kNodeProperties by different rules.
    m_dispatch.on(command::kAdd, [this] { AddFeed(); });
    m_dispatch.on(command::kDelete, [this] { DeleteNode(selectedNode()); });
    m_dispatch.on(command::kDeleteNode, [this] { DeleteNode(selectedNode()); });
    m_dispatch.on(command::kNewFolder, [this] { NewFolder(selectedNode()); });
    m_dispatch.on(command::kProperties, [this] { ShowProperties(); });
    m_dispatch.on(command::kNodeProperties, [this] { ShowProperties(); });
}

SubscriptionTree::~SubscriptionTree() {
    // The handlers capture `this`, so each one registered in the constructor is replaced by an
    // empty one before the object goes. A command added there must be added to this list as well.
    for (const char* key : {command::kAdd, command::kDelete, command::kDeleteNode, command::kNewFolder,
                            command::kProperties, command::kNodeProperties}) {
        m_dispatch.on(key, {});
    }
}

std::filesystem::path SubscriptionTree::feedsXml() const {
    return m_dataDirectory / "feeds.xml";
}

// Reads the selection, not the current item, which Qt keeps apart. Null means that nothing is
// chosen, as when a feed opened from an address is listed.
QTreeWidgetItem* SubscriptionTree::selectedNode() const {
    const QList<QTreeWidgetItem*> selected = m_tree.selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// --- Loading and saving -------------------------------------------------------------------------

void SubscriptionTree::LoadTree() {
    // clear() deletes the items, and both m_root and m_dicNodes hold bare pointers to them, so the
    // two are renewed in this method.
    m_tree.clear();
    m_tables = {};
    m_dicNodes.clear();
    m_keys = {};

    const std::optional<SubscriptionFileContent> content =
        LoadSubscriptionFile(feedsXml(), modTimeZone::LocalNow());
    // Without content the tree shows the root alone. The flag then turns edits and saving away, so
    // that this bare tree is not written over the file.
    m_fileUnusable = !content;
    // The pass was started for the keys of the old tree, which may name other subscriptions once
    // the file is read again. Setting the pointer to null keeps a later delete from freeing the
    // pass twice.
    delete m_countPass;
    m_countPass = nullptr;
    m_root = m_tree.NewNode(ListPicture::TreeRoot, Text(std::string(kRootKey)), QStringLiteral("Favoris"));
    if (content) {
        FavoritesTree::SetNodeUnread(m_root, AddTreeNodes(content->nodes, m_root));
    }
    // Built whole before it enters the tree, so that a large tree is laid out once.
    m_tree.addTopLevelItem(m_root);
    if (content) {
        // Expanding comes after addTopLevelItem, since setExpanded does nothing on an item that is
        // not yet in a tree widget.
        ShowOpenStates(content->nodes, m_root);
        m_root->setExpanded(content->rootExpanded);
        // Nodes, tables and keys are all filled from the same content, so they describe one
        // reading of the file.
        EnterLoadedTree(*content, m_tables, m_keys);
    }
    m_tree.scrollToItem(m_root);
    emit unreadTotalChanged(unreadTotal());
    // The warning comes last because its box runs an event loop, during which the tree and the
    // tables must already be complete.
    if (m_fileUnusable) {
        WarnUnusableFile();
    }
}

// Builds one level and calls itself for each folder, so a folder's count is known as soon as its
// children are done. The sum of the level is returned for the caller to put on the parent: a
// folder holding 2 and 3 gets 5, and with a subscription of 1 beside it the call returns 6.
int SubscriptionTree::AddTreeNodes(const std::vector<SubscriptionNode>& nodes, QTreeWidgetItem* parent) {
    std::vector<int> counts;
    for (const SubscriptionNode& node : nodes) {
        if (node.isFolder()) {
            QTreeWidgetItem* folder = m_tree.NewNode(ListPicture::Folder, Text(node.key), Text(node.name));
            if (node.syncAccount) {
                m_tree.MarkSyncAccount(folder);
            }
            parent->addChild(folder);
            FavoritesTree::SetNodeUnread(folder, AddTreeNodes(node.children, folder));
            counts.push_back(FavoritesTree::NodeUnread(folder));
        } else {
            QTreeWidgetItem* subscription = m_tree.NewNode(ListPicture::Subscription, Text(node.key),
                                                           Text(node.name), Text(node.settings.url));
            parent->addChild(subscription);
            m_dicNodes.Set(node.key, subscription);
            // A count feeds.xml did not keep shows nothing until the cache file is read.
            FavoritesTree::SetNodeUnread(subscription, node.settings.unread.value_or(0));
            counts.push_back(FavoritesTree::NodeUnread(subscription));
        }
    }
    return SumUnread(counts);
}

void SubscriptionTree::ShowOpenStates(const std::vector<SubscriptionNode>& nodes, QTreeWidgetItem* parent) {
    // Nodes of the file and of the tree are paired by position. This holds because AddTreeNodes
    // adds exactly one child for each node, in the same order; sorting or filtering there would
    // put the open states on the wrong folders.
    for (int i = 0; i < parent->childCount() && static_cast<std::size_t>(i) < nodes.size(); ++i) {
        const SubscriptionNode& node = nodes[static_cast<std::size_t>(i)];
        if (node.isFolder()) {
            ShowOpenStates(node.children, parent->child(i));
            parent->child(i)->setExpanded(node.expanded);
        }
    }
}

SubscriptionEdit SubscriptionTree::SaveTreeState() {
    if (m_fileUnusable) {
        return SubscriptionEdit::FileUnusable;
    }
    // The folders are gathered with a stack instead of recursion. The order of the visits does not
    // matter, as each state is stored under its folder's key.
    FolderOpenStates openFolders;
    std::vector<const QTreeWidgetItem*> pending{m_root};
    while (!pending.empty()) {
        const QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->childCount(); ++i) {
            const QTreeWidgetItem* child = node->child(i);
            if (IsFolder(child)) {
                openFolders.emplace(KeyOf(child), child->isExpanded());
                pending.push_back(child);
            }
        }
    }
    // The namespace must be spelled out: inside the class the plain name finds this member and not
    // the free function.
    return tamsik::SaveTreeState(feedsXml(), openFolders, m_tables);
}

// --- Unread counts ------------------------------------------------------------------------------

int SubscriptionTree::unreadTotal() const {
    return FavoritesTree::NodeUnread(m_root);
}

void SubscriptionTree::ShowUnread(const std::string& key, int unread) {
    QTreeWidgetItem* const* node = m_dicNodes.Find(key);
    // A count that arrives for a subscription deleted meanwhile stops here, before it can leave an
    // entry in the table.
    if (node == nullptr) {
        return;
    }
    // The entry is set before the comparison because it also marks the count as known. A
    // subscription without a kept count shows 0; if its cache file then gives 0, the node needs no
    // change, but the entry keeps the next background pass from reading the file again.
    m_tables.unread.Set(key, unread);
    if (FavoritesTree::NodeUnread(*node) == unread) {
        return;
    }
    FavoritesTree::SetNodeUnread(*node, unread);
    RecountFolders((*node)->parent());
}

// Adds up the direct children of `folder`, then of each ancestor up to the root. The order is
// upwards because a parent's sum uses the new count of the folder below. If a folder holds 3 and 2
// and the 3 becomes 1, it goes from 5 to 3 and the folders above it fall by 2.
void SubscriptionTree::RecountFolders(QTreeWidgetItem* folder) {
    const int before = unreadTotal();
    for (QTreeWidgetItem* node = folder; node != nullptr; node = node->parent()) {
        std::vector<int> counts;
        counts.reserve(static_cast<std::size_t>(node->childCount()));
        for (int i = 0; i < node->childCount(); ++i) {
            counts.push_back(FavoritesTree::NodeUnread(node->child(i)));
        }
        FavoritesTree::SetNodeUnread(node, SumUnread(counts));
    }
    // A drag between folders, or a subscription without unread items, leaves the total alone.
    if (unreadTotal() != before) {
        emit unreadTotalChanged(unreadTotal());
    }
}

void SubscriptionTree::CountFeedOnDisplay() {
    const FeedDocument& shown = m_feed.m_cCurrentFeed;
    if (!shown.isLoaded() || m_feed.m_bFromTempFile) {
        return;
    }
    // The listed node need not be the one the loaded feed belongs to: ShowFolder lists a folder
    // while the earlier feed stays loaded. A folder's key is not in m_dicNodes, and the path
    // comparison rules out another subscription.
    const std::string key = m_listedNodeKey.toStdString();
    if (m_dicNodes.Contains(key) && SamePath(shown.path(), CacheFilePath(m_dataDirectory, key))) {
        ShowUnread(key, CountUnread(shown));
    }
}

void SubscriptionTree::CountUnreadInBackground() {
    delete m_countPass;
    m_countPass = nullptr;
    UnreadCountPass::CacheFiles files;
    for (const auto& [key, node] : m_dicNodes) {
        // Only subscriptions without an entry in the table are read; those whose count is already
        // known cost no file access.
        if (!m_tables.unread.Contains(key)) {
            files.emplace_back(key, CacheFilePath(m_dataDirectory, key));
        }
    }
    if (files.empty()) {
        return;
    }
    m_countPass = new UnreadCountPass(std::move(files), this);
    connect(m_countPass, &UnreadCountPass::counted, this, &SubscriptionTree::BackgroundCounted);
    connect(m_countPass, &UnreadCountPass::finished, this, [this] {
        // deleteLater and not delete, since the pass is still emitting `finished` when this runs.
        // The pointer is cleared at once, so that LoadTree or a new count does not delete the same
        // pass again.
        m_countPass->deleteLater();
        m_countPass = nullptr;
    });
}

void SubscriptionTree::BackgroundCounted(const QString& key, int unread) {
    // A count taken since, from the file as it is now, is newer than the pass's.
    if (!m_tables.unread.Contains(key.toStdString())) {
        // A subscription deleted during the pass gets this far, having no entry any more;
        // ShowUnread then ignores it because its node is gone too.
        ShowUnread(key.toStdString(), unread);
    }
}

// Answers false when the key names no subscription of the tree, for instance one deleted during
// its update. Each call with true needs a later one with false: until then the node does not count
// as a subscription for clicks, deletion and dragging.
bool SubscriptionTree::setUpdating(std::string_view key, bool updating) {
    QTreeWidgetItem* const* node = m_dicNodes.Find(key);
    if (node == nullptr) {
        return false;
    }
    m_tree.SetNodePicture(*node, updating ? ListPicture::SubscriptionUpdating : ListPicture::Subscription);
    return true;
}

// --- Tree events --------------------------------------------------------------------------------

void SubscriptionTree::ShowCommandStates(QTreeWidgetItem* node) {
    const bool subscription = IsSubscription(node);
    const bool deletable = subscription || IsFolder(node);
    // Refreshing any node of the account's folder asks for its synchronisation.
    const bool refreshable = subscription || FavoritesTree::InSyncAccount(node);
    // With no node chosen, the properties are those of a feed opened from an address or a file.
    const bool properties = subscription || (node == nullptr && m_openedFeedListed);
    // kNodeProperties leaves out the case of an opened feed, since it concerns a node.
    // kMarkAllRead asks only for some node, so it is enabled on folders and on the root as well.
    for (const auto& [key, enabled] :
         {std::pair{command::kRefresh, refreshable}, std::pair{command::kDelete, deletable},
          std::pair{command::kProperties, properties}, std::pair{command::kRefreshNode, refreshable},
          std::pair{command::kDeleteNode, deletable}, std::pair{command::kNodeProperties, subscription},
          std::pair{command::kMarkAllRead, node != nullptr}}) {
        m_commands.action(key)->setEnabled(enabled);
    }
}

void SubscriptionTree::ShowHomePageAndEmptyList() {
    m_home.ShowHomePage();
    m_feed.hideItems();
}

// Clicks, key moves and right-clicks on another node all end here. The root is neither
// subscription nor folder: the commands follow it, but the list and m_listedNodeKey stay as they
// were.
void SubscriptionTree::ShowNode(QTreeWidgetItem* node) {
    ShowCommandStates(node);
    m_commands.action(command::kAdd)->setEnabled(false);
    if (IsSubscription(node)) {
        // Must be cleared before ShowFeed: FeedShown reads this flag, and if it were still true it
        // would take the subscription for a feed opened from an address and empty the selection.
        m_feed.m_bFromTempFile = false;
        m_commands.action(command::kSendMail)->setEnabled(false);
        ShowFeed(node);
    } else if (IsFolder(node)) {
        ShowFolder(node);
        m_commands.action(command::kSendMail)->setEnabled(false);
    }
}

void SubscriptionTree::ShowFolder(QTreeWidgetItem* folder) {
    // The feed on display stays loaded: its read marks are saved when another one is shown.
    ShowHomePageAndEmptyList();
    // The folder becomes the listed node although no items are shown, so that a drag started
    // afterwards gives the highlight back to it.
    m_listedNodeKey = FavoritesTree::NodeKey(folder);
    m_openedFeedListed = false;
}

// The listed node is remembered by key and looked up each time, so a deleted node gives null
// instead of a pointer to a freed item.
QTreeWidgetItem* SubscriptionTree::listedNode() const {
    return m_listedNodeKey.isEmpty() ? nullptr : FindNode(m_listedNodeKey);
}

// For choosing a node from code. setCurrentItem does not send itemClicked, so the node's contents
// have to be shown by an explicit call.
void SubscriptionTree::ChooseNode(QTreeWidgetItem* node) {
    m_tree.setCurrentItem(node);
    m_tree.scrollToItem(node);
    ShowNode(node);
}

void SubscriptionTree::tvwFavoris_NodeClick(QTreeWidgetItem* node) {
    ShowNode(node);
}

void SubscriptionTree::tvwFavoris_NodeRightClick(QTreeWidgetItem* node) {
    ShowCommandStates(node);
    m_commands.action(command::kAdd)->setEnabled(false);
    m_commands.action(command::kNewFolder)->setEnabled(true);
    // The commands act on selectedNode(), so the node under the cursor must become the selected
    // one before the menu opens. A node already selected is not loaded a second time.
    if (FavoritesTree::NodeKey(node) != FavoritesTree::NodeKey(selectedNode())) {
        ShowNode(node);
        m_tree.setCurrentItem(node);
    }
    // popup() returns at once; the command chosen arrives later through the dispatch.
    m_commands.menu(command::kTreePopUp)->popup(QCursor::pos() + kPopUpOffset);
}

void SubscriptionTree::tvwFavoris_KeyMoved(QTreeWidgetItem* node) {
    ShowNode(node);
}

void SubscriptionTree::tvwFavoris_DeleteKey() {
    // Whatever the button would do, and nothing while it is disabled.
    if (QAction* button = m_commands.action(command::kDelete); button->isEnabled()) {
        DeleteNode(selectedNode());
    }
}

void SubscriptionTree::FeedShown() {
    // A subscription shown from this tree comes from its cache file, never from tmp.xml.
    if (!m_feed.m_bFromTempFile) {
        return;
    }
    // A feed opened from an address or a file belongs to no node.
    if (QTreeWidgetItem* chosen = selectedNode()) {
        // Remembered for AddFeed, because the selection is emptied below. When nothing is selected
        // the earlier value stays, so opening two addresses in a row still leaves the folder
        // chosen before the first.
        m_chosenBeforeOpening = FavoritesTree::NodeKey(chosen);
    }
    // Both members are set before HighlightListedNode reads them: without a key it clears the
    // selection, and the flag then leaves kProperties enabled for the opened feed.
    m_listedNodeKey.clear();
    m_openedFeedListed = true;
    HighlightListedNode();
}

// Walks the whole tree, folders and root included, whereas m_dicNodes knows subscriptions only.
// Null when no node has the key.
QTreeWidgetItem* SubscriptionTree::FindNode(const QString& key) const {
    for (QTreeWidgetItemIterator it(&m_tree); *it != nullptr; ++it) {
        if (FavoritesTree::NodeKey(*it) == key) {
            return *it;
        }
    }
    return nullptr;
}

void SubscriptionTree::HighlightListedNode() {
    QTreeWidgetItem* listed = listedNode();
    if (listed != nullptr) {
        m_tree.setCurrentItem(listed);
    } else {
        // The current item and the selection are separate in Qt. Both are emptied, because
        // selectedNode() reads the selection alone.
        m_tree.setCurrentItem(nullptr);
        m_tree.clearSelection();
    }
    ShowCommandStates(listed);
}

// Used after a deletion. The key and the flag are reset first, so that HighlightListedNode finds
// no node and ShowCommandStates does not offer the properties of a feed no longer listed.
void SubscriptionTree::ChooseNothing() {
    m_listedNodeKey.clear();
    m_openedFeedListed = false;
    ShowHomePageAndEmptyList();
    HighlightListedNode();
}

void SubscriptionTree::ShowFeed(QTreeWidgetItem* node) {
    if (!IsSubscription(node)) {
        return;
    }
    if (m_feed.showSubscription(CacheFilePath(m_dataDirectory, KeyOf(node))) == FeedLoad::Loaded) {
        // Set only after a successful load. When the load fails, the node listed before remains
        // the listed one, and the highlight returns to it at the next occasion.
        m_listedNodeKey = FavoritesTree::NodeKey(node);
        m_openedFeedListed = false;
        m_commands.action(command::kAdd)->setEnabled(false);
        ShowUnread(KeyOf(node), CountUnread(m_feed.m_cCurrentFeed));
        return;
    }
    // A missing cache file also ends here; the subscription's next update writes it again.
    ShowMessage(&m_window, QMessageBox::Warning, Text(std::string(address_rules::kWarningTitle)),
                Text(std::string(address_rules::kLoadError)));
}

void SubscriptionTree::ShowProperties() {
    std::optional<SelectedSubscription> selected;
    // The selected node is only a candidate: the function called below compares its cache file
    // with the feed on display before it reads or changes the tables. A folder, the root or an
    // empty selection leaves `selected` empty.
    if (QTreeWidgetItem* node = selectedNode(); IsSubscriptionNode(node)) {
        const std::string key = KeyOf(node);
        selected = SelectedSubscription{key, FavoritesTree::NodeUrl(node).toStdString(),
                                        CacheFilePath(m_dataDirectory, key)};
    }
    tamsik::ShowProperties(m_window, m_feed, m_txtURL.text(), selected, m_tables, m_DESCrypt,
                           m_passwordKeyPrefix);
}

// --- Messages -----------------------------------------------------------------------------------

QString SubscriptionTree::ShownFeedsXml() const {
    return QDir::toNativeSeparators(ToQString(feedsXml()));
}

void SubscriptionTree::WarnUnusableFile() const {
    ShowMessage(&m_window, QMessageBox::Warning, QStringLiteral("Avertissement"),
                QStringLiteral("Le fichier des abonnements %1 est illisible ; il n'a pas été modifié.")
                    .arg(ShownFeedsXml()));
}

// Gives the warning itself, so a caller simply returns on true. It is asked before any question or
// prompt, so that the user does not answer one for an edit that cannot be made.
bool SubscriptionTree::EditsRefused() const {
    if (m_fileUnusable) {
        WarnUnusableFile();
    }
    return m_fileUnusable;
}

bool SubscriptionTree::KeyAvailable() const {
    // A result of zero or less means that no key is left. Asking does not take the key: callers
    // ask again when they need it and call Reserve after the file is written.
    if (m_keys.NextKey() > 0) {
        return true;
    }
    ShowMessage(&m_window, QMessageBox::Information, QStringLiteral("Information"),
                QStringLiteral("Le nombre maximal de dossiers et d'abonnements est atteint."));
    return false;
}

// Turns the outcome of a file edit into one answer: true means that the caller must now make the
// same change in the tree and the tables. `key` is the new node's key when adding, and the
// existing node's when deleting or moving.
bool SubscriptionTree::Written(SubscriptionEdit edit, const QString& nodeName, std::string_view key) {
    switch (edit) {
    case SubscriptionEdit::Written:
        return true;
    case SubscriptionEdit::Unchanged:
        // Nothing was written, so the tree must not change either; as nothing failed, there is no
        // message.
        return false;
    case SubscriptionEdit::FileUnusable:
        WarnUnusableFile();
        return false;
    case SubscriptionEdit::NodeMissing:
        ShowMessage(&m_window, QMessageBox::Warning, QStringLiteral("Avertissement"),
                    QStringLiteral("« %1 » est introuvable dans le fichier des abonnements %2 ; "
                                   "il n'a pas été modifié.")
                        .arg(nodeName, ShownFeedsXml()));
        return false;
    case SubscriptionEdit::KeyUnavailable:
        // Another program put this key into the file meanwhile: the next attempt takes another one.
        if (const std::optional<std::int16_t> taken = ParseFeedKey(key)) {
            m_keys.Reserve(*taken);
        }
        ShowMessage(&m_window, QMessageBox::Warning, QStringLiteral("Avertissement"),
                    QStringLiteral("La clé %1 est déjà utilisée dans le fichier des abonnements %2 ; "
                                   "il n'a pas été modifié.")
                        .arg(Text(std::string(key)), ShownFeedsXml()));
        return false;
    case SubscriptionEdit::WriteFailed:
        ShowMessage(&m_window, QMessageBox::Critical, QStringLiteral("Erreur"),
                    QStringLiteral("Impossible d'enregistrer le fichier des abonnements %1 ; "
                                   "il n'a pas été modifié.")
                        .arg(ShownFeedsXml()));
        return false;
    }
    return false;
}

// --- Subscribing --------------------------------------------------------------------------------

void SubscriptionTree::AddFeed(const FeedDocument* document, const QString& url) {
    // Without a document the feed on display is subscribed, which is allowed only while it belongs
    // to no subscription. The import passes its own document and does not depend on what is
    // displayed.
    if (document == nullptr && !m_feed.m_bUnsubscribed) {
        return;
    }
    if (EditsRefused() || !KeyAvailable()) {
        return;
    }
    const QString address = url.isEmpty() ? m_txtURL.text() : url;
    // The import wizard asks nothing: it subscribes a list the user chose whole.
    if (document == nullptr) {
        if (const std::optional<QString> name = SubscribedName(address);
            name && !Confirmed(&m_window, QMessageBox::Question, QStringLiteral("Ajouter abonnement"),
                               QStringLiteral("Vous êtes déjà abonné à cette adresse sous le nom « %1 ». "
                                              "Ajouter quand même ?")
                                   .arg(*name))) {
            return;
        }
    }
    const FeedDocument& subscribed = document != nullptr ? *document : m_feed.m_cCurrentFeed;
    // Opening an address emptied the selection, so the node chosen before it decides. A folder
    // takes the new subscription, a subscription gives the folder it is in, and anything else,
    // such as a node deleted since, leads to the root.
    QTreeWidgetItem* selected = selectedNode() != nullptr ? selectedNode() : FindNode(m_chosenBeforeOpening);
    QTreeWidgetItem* parent = IsFolder(selected) ? selected
                              : IsSubscriptionNode(selected) && selected->parent() != nullptr
                                  ? selected->parent()
                                  : m_root;
    // The account's subscriptions come from its server alone: the toolbar's goes to the server,
    // unless it has a login the server cannot be given; an import's goes to the top.
    if (FavoritesTree::InSyncAccount(parent)) {
        if (document == nullptr && m_feed.strUsername.empty() && m_feed.strPassword.empty()) {
            // Nothing is written and no key is used on this path; the request carries the label of
            // the chosen folder, or an empty one when that is the account's folder itself.
            emit accountSubscriptionRequested(address, Text(subscribed.title()), LabelOf(parent));
            return;
        }
        parent = m_root;
    }
    // Reserved only at the end, once the file has the subscription, so a failed write does not use
    // up a key.
    const std::int16_t key = m_keys.NextKey();
    FeedToSubscribe feed{
        FeedKeyText(key), subscribed.title(), address.toStdString(), subscribed.ttl(), {}, {}};
    // The login belongs to the address just opened; a feed the import wizard downloaded never had one.
    if (document == nullptr) {
        feed.username = m_feed.strUsername;
        feed.password = m_feed.strPassword;
    }
    SubscriptionNode subscription =
        NewSubscriptionNode(feed, modTimeZone::LocalNow(), m_DESCrypt, m_passwordKeyPrefix);
    // The cache file starts as the feed subscribed, whose marks it takes.
    subscription.settings.unread = CountUnread(subscribed);
    if (!Written(AddFeedElement(feedsXml(), KeyOf(parent), subscription, m_tables.unread),
                 FavoritesTree::NodeName(parent), feed.key)) {
        return;
    }

    QTreeWidgetItem* node =
        m_tree.NewNode(ListPicture::Subscription, Text(feed.key), Text(feed.title), Text(feed.url));
    parent->addChild(node);
    parent->setExpanded(true);
    m_tables.Enter(subscription);
    m_dicNodes.Set(feed.key, node);
    FavoritesTree::SetNodeUnread(node, *subscription.settings.unread);
    RecountFolders(parent);
    // The cache file starts as the file the feed was read from.
    const std::filesystem::path source = document != nullptr ? document->path() : m_dataDirectory / "tmp.xml";
    // The subscription is already in the file and the tree, so a failed copy does not undo it;
    // only its contents are missing until an update.
    if (!CopyIntoCacheFile(source, m_dataDirectory, feed.key)) {
        ShowMessage(&m_window, QMessageBox::Warning, QStringLiteral("Avertissement"),
                    QStringLiteral("Le fichier %1 n'a pas pu être créé ; la prochaine mise à jour de "
                                   "l'abonnement le créera.")
                        .arg(QDir::toNativeSeparators(ToQString(CacheFilePath(m_dataDirectory, feed.key)))));
    }
    m_keys.Reserve(key);
    // Emitted last, so that a listener finds the node, its table entries and the reserved key in
    // place.
    emit subscriptionAdded(feed.key);
}

std::optional<QString> SubscriptionTree::SubscribedName(const QString& url) const {
    if (const QTreeWidgetItem* node = FindSubscription(url.toStdString())) {
        return FavoritesTree::NodeName(node);
    }
    return std::nullopt;
}

// A folder of the synchronisation account does not receive the feed: AddFeed sends an imported one
// to the root instead.
void SubscriptionTree::AddFeedInto(QTreeWidgetItem* folder, const FeedDocument& document,
                                   const QString& url) {
    // AddFeed subscribes into the selected folder: the folder is chosen for it, and the user's
    // choice is put back.
    QTreeWidgetItem* current = m_tree.currentItem();
    const QList<QTreeWidgetItem*> selected = m_tree.selectedItems();
    m_tree.setCurrentItem(folder);
    AddFeed(&document, url);
    // NoUpdate moves the current item without selecting it. The selection is rebuilt separately
    // below, because the two can differ.
    m_tree.setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    m_tree.clearSelection();
    for (QTreeWidgetItem* node : selected) {
        node->setSelected(true);
    }
}

// Compares with SameFeedAddress instead of matching the text. An address can be subscribed twice
// when the user confirms it; the first match in the order of m_dicNodes is returned.
QTreeWidgetItem* SubscriptionTree::FindSubscription(std::string_view address) const {
    for (const auto& [key, node] : m_dicNodes) {
        if (SameFeedAddress(FavoritesTree::NodeUrl(node).toStdString(), address)) {
            return node;
        }
    }
    return nullptr;
}

// --- Tree editing -------------------------------------------------------------------------------

void SubscriptionTree::DeleteNode(QTreeWidgetItem* node) {
    // What the account's server hears of, taken while the nodes are there.
    const bool inAccount = FavoritesTree::InSyncAccount(node);
    const bool accountFolder = FavoritesTree::IsSyncAccountFolder(node);
    // Only a folder directly under the account's folder is a label. For a subscription or a deeper
    // folder the text stays empty, and ReportAccountDeletion then reports no label.
    const QString label = IsFolder(node) && FavoritesTree::IsSyncAccountFolder(node->parent())
                              ? FavoritesTree::NodeName(node)
                              : QString();
    std::vector<std::string> streamIds;
    if (inAccount) {
        for (const QTreeWidgetItem* subscription : SubscriptionsUnder(node)) {
            if (const std::string* streamId = m_tables.streamIds.Find(KeyOf(subscription))) {
                streamIds.push_back(*streamId);
            }
        }
    }
    if (IsFolder(node)) {
        if (EditsRefused()) {
            return;
        }
        // The account's folder is the account on this computer: it goes with it, the server's
        // subscriptions stay.
        const bool confirmed =
            accountFolder
                ? Confirmed(&m_window, QMessageBox::Warning, QStringLiteral("Supprimer dossier"),
                            QStringLiteral("Supprimer le dossier « %1 » supprime aussi le compte de "
                                           "synchronisation de cet ordinateur. Le serveur garde ses "
                                           "abonnements. Êtes-vous sûr de vouloir continuer ?")
                                .arg(FavoritesTree::NodeName(node)))
                : Confirmed(
                      &m_window, QMessageBox::Information, QStringLiteral("Supprimer dossier"),
                      QStringLiteral("Êtes-vous sur de vouloir supprimer ce dossier et tout son contenu ?"));
        if (!confirmed || !DeleteFolder(node)) {
            return;
        }
        // The parent is read before the node is freed. Deleting an item also deletes its children
        // and takes it out of its parent, so the recount adds up only what remains.
        QTreeWidgetItem* parent = node->parent();
        delete node;
        RecountFolders(parent);
        ChooseNothing();
        if (inAccount) {
            ReportAccountDeletion(accountFolder, label, streamIds);
        }
    } else if (IsSubscription(node)) {
        // The order of the conditions matters: first the refusal, then the question, and only
        // after a Yes does DeleteFeed change the file.
        if (EditsRefused() ||
            !Confirmed(&m_window, QMessageBox::Warning, QStringLiteral("Supprimer abonnement"),
                       QStringLiteral("Voulez-vous vraiment supprimer l'abonnement « %1 » ?")
                           .arg(FavoritesTree::NodeName(node))) ||
            !DeleteFeed(KeyOf(node), FavoritesTree::NodeName(node))) {
            return;
        }
        QTreeWidgetItem* parent = node->parent();
        delete node;
        RecountFolders(parent);
        ChooseNothing();
        if (inAccount) {
            ReportAccountDeletion(false, {}, streamIds);
        }
    }
}

// Removes the folder from the file and its subscriptions from the tables and m_dicNodes, but
// leaves the nodes to DeleteNode. That order matters, since the keys are read from the nodes and
// m_dicNodes must not keep pointers to freed ones.
bool SubscriptionTree::DeleteFolder(QTreeWidgetItem* node) {
    const std::string key = KeyOf(node);
    FolderRemoval removal = RemoveFolderElement(feedsXml(), key, m_tables.unread);
    if (!Written(removal.result, FavoritesTree::NodeName(node), key)) {
        return false;
    }
    // What left the file and what leaves the tree are the same subscriptions, unless another
    // program edited the file meanwhile; both go.
    std::vector<std::string> keys = std::move(removal.subscriptionKeys);
    for (const QTreeWidgetItem* subscription : SubscriptionsUnder(node)) {
        keys.push_back(KeyOf(subscription));
    }
    // A key usually stands in the list twice, once from the file and once from the tree, so
    // ForgetSubscription has to bear a second call for the same key.
    for (const std::string& subscription : keys) {
        ForgetSubscription(subscription);
    }
    return true;
}

// Leaves the node itself to the caller, who still needs its parent for the recount. `name` serves
// only the message shown when the write fails.
bool SubscriptionTree::DeleteFeed(const std::string& key, const QString& name) {
    if (!Written(RemoveSubscriptionElement(feedsXml(), key, m_tables.unread), name, key)) {
        return false;
    }
    ForgetSubscription(key);
    return true;
}

// The key itself stays reserved until the program ends.
void SubscriptionTree::ForgetSubscription(const std::string& key) {
    // The feed on display may be the one deleted: its next save would bring the file back.
    std::error_code error;
    // equivalent() compares the files themselves, so two spellings of one path still match. With
    // the error argument it answers false instead of throwing when a file does not exist.
    if (m_feed.m_cCurrentFeed.isLoaded() &&
        std::filesystem::equivalent(m_feed.m_cCurrentFeed.path(), CacheFilePath(m_dataDirectory, key),
                                    error)) {
        m_feed.release();
    }
    // A cache file that cannot be deleted is left behind; the next subscription given this key
    // after a restart replaces it.
    static_cast<void>(DeleteCacheFile(m_dataDirectory, key));
    static_cast<void>(DeleteSitePicture(m_dataDirectory, key));
    m_tables.Remove(key);
    m_dicNodes.Remove(key);
}

void SubscriptionTree::NewFolder(QTreeWidgetItem* node) {
    if (EditsRefused() || !KeyAvailable()) {
        return;
    }
    QInputDialog prompt(&m_window);
    prompt.setInputMode(QInputDialog::TextInput);
    prompt.setWindowTitle(QStringLiteral("Nouveau dossier"));
    prompt.setLabelText(QStringLiteral("Entrez un nom pour le nouveau dossier"));
    prompt.setTextValue(QString());
    // An empty name counts as giving up, like the dialog's cancel button.
    if (prompt.exec() != QDialog::Accepted || prompt.textValue().isEmpty()) {
        return;
    }
    // Inside the account a folder is a label and goes directly under the account's folder, however
    // deep the selected node lies. Elsewhere it goes into or beside the selected node.
    if (FavoritesTree::InSyncAccount(node)) {
        AddLabel(prompt.textValue());
    } else {
        AddFolder(node, prompt.textValue());
    }
}

void SubscriptionTree::AddLabel(const QString& name) {
    QTreeWidgetItem* account = syncAccountNode();
    if (account == nullptr) {
        return;
    }
    // Labels are announced by name alone, so two of the same name could not be told apart. The
    // comparison is exact, upper and lower case included.
    for (int i = 0; i < account->childCount(); ++i) {
        if (IsFolder(account->child(i)) && FavoritesTree::NodeName(account->child(i)) == name) {
            ShowMessage(&m_window, QMessageBox::Warning, QStringLiteral("Avertissement"),
                        QStringLiteral("Le compte de synchronisation a déjà un dossier « %1 ».").arg(name));
            return;
        }
    }
    const std::int16_t key = m_keys.NextKey();
    const std::string keyText = FeedKeyText(key);
    if (!Written(AddFolderElement(feedsXml(), KeyOf(account), keyText, name.toStdString(), m_tables.unread),
                 FavoritesTree::NodeName(account), keyText)) {
        return;
    }
    account->addChild(m_tree.NewNode(ListPicture::Folder, Text(keyText), name));
    account->setExpanded(true);
    m_keys.Reserve(key);
    emit accountLabelAdded(name);
}

// Looks only at the root's direct children. Null before the tree is loaded or when there is no
// account.
QTreeWidgetItem* SubscriptionTree::syncAccountNode() const {
    if (m_root == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < m_root->childCount(); ++i) {
        if (FavoritesTree::IsSyncAccountFolder(m_root->child(i))) {
            return m_root->child(i);
        }
    }
    return nullptr;
}

// Climbs towards the account's folder and remembers the last folder passed, hence the topmost: for
// a feed in B, itself in A under the account, the label is A. The text is empty outside the
// account, where the climb runs out, and for a node directly in the account's folder.
QString SubscriptionTree::LabelOf(const QTreeWidgetItem* node) const {
    const QTreeWidgetItem* label = nullptr;
    for (; node != nullptr && !FavoritesTree::IsSyncAccountFolder(node); node = node->parent()) {
        if (IsFolder(node)) {
            label = node;
        }
    }
    return node != nullptr && label != nullptr ? FavoritesTree::NodeName(label) : QString();
}

void SubscriptionTree::ReportAccountDeletion(bool accountFolder, const QString& label,
                                             const std::vector<std::string>& streamIds) {
    // When the account's own folder goes, its subscriptions are not reported one by one: the
    // server keeps them, and reporting them would ask for their removal.
    if (accountFolder) {
        emit accountFolderDeleted();
        return;
    }
    for (const std::string& streamId : streamIds) {
        emit accountSubscriptionDeleted(streamId);
    }
    if (!label.isEmpty()) {
        emit accountLabelDeleted(label);
    }
}

QTreeWidgetItem* SubscriptionTree::AddFolder(QTreeWidgetItem* node, const QString& name) {
    // NewFolder has made these checks already; they are repeated for callers that come here
    // directly, who get null when the folder is not created.
    if (EditsRefused() || !KeyAvailable()) {
        return nullptr;
    }
    QTreeWidgetItem* parent = node == nullptr                                         ? m_root
                              : IsSubscriptionNode(node) && node->parent() != nullptr ? node->parent()
                                                                                      : node;
    // The import's folders are no labels of the account.
    if (FavoritesTree::InSyncAccount(parent)) {
        parent = m_root;
    }
    const std::int16_t key = m_keys.NextKey();
    const std::string keyText = FeedKeyText(key);
    if (!Written(AddFolderElement(feedsXml(), KeyOf(parent), keyText, name.toStdString(), m_tables.unread),
                 FavoritesTree::NodeName(parent), keyText)) {
        return nullptr;
    }
    QTreeWidgetItem* folder = m_tree.NewNode(ListPicture::Folder, Text(keyText), name);
    parent->addChild(folder);
    parent->setExpanded(true);
    m_keys.Reserve(key);
    return folder;
}

void SubscriptionTree::tvwFavoris_NodeDropped(const QString& draggedKey, QTreeWidgetItem* target,
                                              bool above) {
    MoveDroppedSubscription(draggedKey, target, above);
    // The press that began the drag chose nothing, and the move may have passed the highlight on.
    HighlightListedNode();
}

void SubscriptionTree::MoveDroppedSubscription(const QString& draggedKey, QTreeWidgetItem* target,
                                               bool above) {
    // m_dicNodes holds subscriptions only, so the key of a dragged folder or of the root finds
    // nothing and the drop is ignored.
    QTreeWidgetItem* const* found = m_dicNodes.Find(draggedKey.toStdString());
    QTreeWidgetItem* dragged = found != nullptr ? *found : nullptr;
    // Folders, the root and subscriptions being updated stay where they are.
    if (target == nullptr || !IsSubscription(dragged) || FavoritesTree::NodeKey(target) == draggedKey) {
        return;
    }
    if (EditsRefused()) {
        return;
    }
    // Left as they are, these two stand for a drop on the root, which puts the subscription last
    // at the top level.
    SubscriptionDrop drop;
    QTreeWidgetItem* newParent = m_root;
    if (IsSubscription(target) && target->parent() != nullptr) {
        drop = {above ? DropPlace::BeforeSubscription : DropPlace::AfterSubscription, KeyOf(target)};
        newParent = target->parent();
    } else if (IsFolder(target)) {
        drop = {DropPlace::IntoFolder, KeyOf(target)};
        newParent = target;
    }
    const bool fromAccount = FavoritesTree::InSyncAccount(dragged);
    if (fromAccount != FavoritesTree::InSyncAccount(newParent)) {
        ShowMessage(&m_window, QMessageBox::Warning, QStringLiteral("Avertissement"), kAccountBoundary);
        return;
    }
    // Read before the move, since afterwards the node's parent is the new one and the old label
    // could no longer be found.
    const QString fromLabel = LabelOf(dragged->parent());
    const std::string key = draggedKey.toStdString();
    if (!Written(MoveSubscriptionElement(feedsXml(), key, drop, m_tables.unread),
                 FavoritesTree::NodeName(dragged), key)) {
        return;
    }

    QTreeWidgetItem* oldParent = dragged->parent();
    // removeChild detaches the node without deleting it, so the same item can be inserted again
    // and pointers to it stay valid.
    oldParent->removeChild(dragged);
    if (drop.place == DropPlace::BeforeSubscription || drop.place == DropPlace::AfterSubscription) {
        // The position is read after the removal, which shifts the later siblings. With A, B, C
        // and A dropped below C, C is now at 1 and A goes in at 2, giving B, C, A; an index taken
        // earlier would have led to 3, past the end.
        const int at = newParent->indexOfChild(target);
        newParent->insertChild(drop.place == DropPlace::BeforeSubscription ? at : at + 1, dragged);
    } else {
        newParent->addChild(dragged);
    }
    m_dicNodes.Set(key, dragged);
    RecountFolders(oldParent);
    RecountFolders(newParent);
    // A move within one label changes nothing the server keeps.
    if (const QString toLabel = LabelOf(newParent); fromAccount && toLabel != fromLabel) {
        // The check of the account's border has already passed, so `fromAccount` means that both
        // ends lie in the account. An empty label stands for the account's folder itself.
        emit accountSubscriptionMoved(key, fromLabel, toLabel);
    }
}

} // namespace tamsik
