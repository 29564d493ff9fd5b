#pragma once

#include <array>

#include <QIcon>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeWidget>

#include "support/ui/Pictures.h"

class QContextMenuEvent;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;

namespace tamsik {

// The tree control `tvwFavoris`: the root "Favoris", folders and subscriptions as nodes, each
// carrying its feed key, its name, its picture (which is also its kind: folder, subscription,
// subscription being updated, root), its unread count and, for a subscription, its address. It turns mouse
// and key input into the events the subscription tree handles and leaves every change of the nodes to it: a
// drop only reports where a subscription was dropped, since the node may move only together with its element
// in feeds.xml.
//
// Only subscriptions can be dragged, and only within the tree. The nodes belong to the tree; the
// main window owns the tree.
class FavoritesTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit FavoritesTree(QWidget* parent = nullptr);
    ~FavoritesTree() override;

    // A node with its key, text, picture and address (the tag of a subscription), not yet in
    // the tree.
    QTreeWidgetItem* NewNode(ListPicture picture, const QString& key, const QString& text,
                             const QString& url = {}) const;
    // The picture changes the node's kind: its icon and whether it can be dragged follow.
    void SetNodePicture(QTreeWidgetItem* node, ListPicture picture) const;
    // The site's own icon, shown in place of the subscription picture whenever the node is a
    // subscription not being updated; a null icon gives the subscription picture back.
    void SetSitePicture(QTreeWidgetItem* node, const QIcon& icon) const;

    static QString NodeKey(const QTreeWidgetItem* node);
    static QString NodeUrl(const QTreeWidgetItem* node);
    // The node's name as feeds.xml keeps it; its text may show a count after it.
    static QString NodeName(const QTreeWidgetItem* node);
    // A new name, shown with the node's count after it.
    static void SetNodeName(QTreeWidgetItem* node, const QString& name);
    static void SetNodeUrl(QTreeWidgetItem* node, const QString& url);
    // The unread items the node holds (a folder: at any depth); 0 until told.
    static int NodeUnread(const QTreeWidgetItem* node);
    // The node shows `unread` after its name, in bold, while it is more than 0.
    static void SetNodeUnread(QTreeWidgetItem* node, int unread);
    // False for no node.
    static bool IsNode(const QTreeWidgetItem* node, ListPicture picture);

    // The synchronisation account's folder is a folder node marked as the account's; what lies
    // in it are ordinary folders (the server's labels) and subscriptions.
    void MarkSyncAccount(QTreeWidgetItem* folder) const;
    static bool IsSyncAccountFolder(const QTreeWidgetItem* node);
    // The account's folder itself or any node inside it.
    static bool InSyncAccount(const QTreeWidgetItem* node);

    // The mime type of a dragged subscription; its data names this process and the node's key.
    static const QString& SubscriptionMimeType();

signals:
    // A right click on a node. Unlike a left click it leaves the selection as it was, so that
    // the handler can tell whether another node was chosen.
    void nodeRightClicked(QTreeWidgetItem* node);
    // A key (an arrow, Home, End, a page key, a letter) moved the selection to `node`.
    void keyMovedTo(QTreeWidgetItem* node);
    // The Delete key was pressed; the selection is left as it was.
    void deleteKeyPressed();
    // A drag begun in the tree has ended, dropped or not. The press that began it selected the
    // dragged node without choosing it.
    void dragEnded();
    // The subscription `draggedKey` was dropped on `target` (null over empty space), in its upper
    // half when `above` is true. Reported once the drop is over.
    void nodeDropped(const QString& draggedKey, QTreeWidgetItem* target, bool above);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The icon of a node of kind `picture`.
    QIcon NodeIcon(const QTreeWidgetItem* node, ListPicture picture) const;

    std::array<QIcon, 5> m_icons; // folder, subscription, subscription being updated, root, account
    // The node under the mouse at the last button press: the one a drag takes along.
    QPersistentModelIndex m_cDragNode;
};

} // namespace tamsik
