/*
 * Keeps all it knows about a node in data roles on the item's first column and derives icon,
 * flags, caption and font from them, so the setters must be used rather than writing to an item
 * directly. A drag begins with the press that records the node under the mouse, then startDrag
 * packs that node's key with the process id. dragEnterEvent and dropEvent unpack the key again and
 * refuse a drag that yields none. A drop moves nothing: it queues nodeDropped, and the receiver
 * does the move.
 */
#include "subscriptions/ui/FavoritesTree.h"

#include <cstddef>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "subscriptions/core/UnreadCount.h"

namespace tamsik {
namespace {

// Roles under which the nodes keep their state, all in column 0. Each needs its own number, or one
// value would overwrite another.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;
constexpr int kUrlRole = Qt::UserRole + 2;
// The name feeds.xml keeps: the text shows the unread count after it.
constexpr int kNameRole = Qt::UserRole + 3;
constexpr int kUnreadRole = Qt::UserRole + 4;
constexpr int kSitePictureRole = Qt::UserRole + 5;
constexpr int kSyncAccountRole = Qt::UserRole + 6;

// A folder opens after the dragged subscription has hovered over it this long.
constexpr int kAutoExpandDelayMs = 700;

// Position of a picture in m_icons; it must match the order of the constructor's initialiser. The
// root takes the default branch, 3, which is why the account's icon sits after it at 4.
constexpr std::size_t IconIndex(ListPicture picture) {
    switch (picture) {
    case ListPicture::Folder:
        return 0;
    case ListPicture::Subscription:
        return 1;
    case ListPicture::SubscriptionUpdating:
        return 2;
    case ListPicture::SyncAccount:
        return 4;
    default:
        return 3;
    }
}

// Process id, newline, key: process 4120 dragging key "k7" gives "4120\nk7". DraggedKey takes it
// apart.
QByteArray DragPayload(const QString& key) {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + key.toUtf8();
}

// The key of a subscription dragged out of this program's tree, empty for anything else: a drag
// from another program, or from another instance, whose keys mean other subscriptions.
QString DraggedKey(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    const QByteArray payload = data->data(FavoritesTree::SubscriptionMimeType());
    // A drag without our format gives an empty array, hence no newline, and is refused. Cutting at
    // the first newline is enough because the process id holds only digits; whatever follows
    // belongs to the key. "4120\nk7" read in process 5200 gives an empty key.
    const qsizetype newline = payload.indexOf('\n');
    if (newline < 0 || payload.left(newline) != QByteArray::number(QCoreApplication::applicationPid())) {
        return {};
    }
    return QString::fromUtf8(payload.mid(newline + 1));
}

} // namespace

// The icons are listed in the order IconIndex counts on: folder 0, subscription 1, updating 2,
// root 3, account 4.
FavoritesTree::FavoritesTree(QWidget* parent)
    : QTreeWidget(parent)
    , m_icons{Pictures::list(ListPicture::Folder), Pictures::list(ListPicture::Subscription),
              Pictures::list(ListPicture::SubscriptionUpdating), Pictures::list(ListPicture::TreeRoot),
              Pictures::list(ListPicture::SyncAccount)} {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setAutoExpandDelay(kAutoExpandDelayMs);
}

FavoritesTree::~FavoritesTree() = default;

// The caller owns the node until it puts it in a tree. The caption starts as the bare name, with
// no unread count stored. An empty address is not stored, and NodeUrl then reads it back as an
// empty string.
QTreeWidgetItem* FavoritesTree::NewNode(ListPicture picture, const QString& key, const QString& text,
                                        const QString& url) const {
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, kKeyRole, key);
    node->setData(0, kNameRole, text);
    if (!url.isEmpty()) {
        node->setData(0, kUrlRole, url);
    }
    SetNodePicture(node, picture);
    return node;
}

// The flags are built afresh each time, so a change of kind leaves nothing behind from the former
// one. A subscription being updated gets neither drag nor drop and becomes draggable again once
// its picture is set back to Subscription. The site's icon stays stored meanwhile and returns with
// it.
void FavoritesTree::SetNodePicture(QTreeWidgetItem* node, ListPicture picture) const {
    node->setData(0, kPictureRole, static_cast<int>(picture));
    node->setIcon(0, NodeIcon(node, picture));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (picture == ListPicture::Subscription) {
        flags |= Qt::ItemIsDragEnabled;
    } else if (picture == ListPicture::Folder || picture == ListPicture::TreeRoot) {
        flags |= Qt::ItemIsDropEnabled;
    }
    // A subscription takes no drop "on" it: the drop indicator then shows above or below it.
    node->setFlags(flags);
}

void FavoritesTree::SetSitePicture(QTreeWidgetItem* node, const QIcon& icon) const {
    // A null icon is stored as an invalid QVariant, because NodeIcon takes any valid one for a
    // site icon.
    node->setData(0, kSitePictureRole, icon.isNull() ? QVariant() : QVariant(icon));
    // While the subscription is being updated the icon is only stored; SetNodePicture shows it
    // afterwards.
    if (IsNode(node, ListPicture::Subscription)) {
        node->setIcon(0, NodeIcon(node, ListPicture::Subscription));
    }
}

// The site's icon wins for a plain subscription, the account's icon for a marked folder, and the
// stock icon of the kind serves otherwise. The kind comes as an argument, but both marks are read
// from the node, so they must be stored before this is called.
QIcon FavoritesTree::NodeIcon(const QTreeWidgetItem* node, ListPicture picture) const {
    const QVariant site = node->data(0, kSitePictureRole);
    if (picture == ListPicture::Subscription && site.isValid()) {
        return site.value<QIcon>();
    }
    if (picture == ListPicture::Folder && IsSyncAccountFolder(node)) {
        return m_icons[IconIndex(ListPicture::SyncAccount)];
    }
    return m_icons[IconIndex(picture)];
}

// The getters accept a null node and answer with an empty value; the setters need a real one.
QString FavoritesTree::NodeKey(const QTreeWidgetItem* node) {
    return node == nullptr ? QString() : node->data(0, kKeyRole).toString();
}

QString FavoritesTree::NodeUrl(const QTreeWidgetItem* node) {
    return node == nullptr ? QString() : node->data(0, kUrlRole).toString();
}

QString FavoritesTree::NodeName(const QTreeWidgetItem* node) {
    return node == nullptr ? QString() : node->data(0, kNameRole).toString();
}

void FavoritesTree::SetNodeName(QTreeWidgetItem* node, const QString& name) {
    node->setData(0, kNameRole, name);
    // Rebuilds the caption with the count unchanged. The name has to be stored first, since
    // SetNodeUnread reads it back.
    SetNodeUnread(node, NodeUnread(node));
}

void FavoritesTree::SetNodeUrl(QTreeWidgetItem* node, const QString& url) {
    node->setData(0, kUrlRole, url);
}

int FavoritesTree::NodeUnread(const QTreeWidgetItem* node) {
    return node == nullptr ? 0 : node->data(0, kUnreadRole).toInt();
}

// The caption is composed from the stored name, not from the text on screen, so repeated calls
// don't pile up counts.
void FavoritesTree::SetNodeUnread(QTreeWidgetItem* node, int unread) {
    node->setData(0, kUnreadRole, unread);
    node->setText(0, QString::fromStdString(UnreadCaption(NodeName(node).toStdString(), unread)));
    QFont font = node->font(0);
    // The font is written only when boldness really changes, for instance from 0 to 3 unread but
    // not from 3 to 5.
    if (font.bold() != (unread > 0)) {
        font.setBold(unread > 0);
        node->setFont(0, font);
    }
}

bool FavoritesTree::IsNode(const QTreeWidgetItem* node, ListPicture picture) {
    return node != nullptr && node->data(0, kPictureRole).toInt() == static_cast<int>(picture);
}

// The mark is set before the icon is asked for, because NodeIcon looks at it. The node's kind
// stays Folder, so IsNode and the drop flag treat it like other folders.
void FavoritesTree::MarkSyncAccount(QTreeWidgetItem* folder) const {
    folder->setData(0, kSyncAccountRole, true);
    folder->setIcon(0, NodeIcon(folder, ListPicture::Folder));
}

bool FavoritesTree::IsSyncAccountFolder(const QTreeWidgetItem* node) {
    return node != nullptr && node->data(0, kSyncAccountRole).toBool();
}

// Climbs from the node itself to the top level, so the marked folder counts as inside; a null node
// gives false.
bool FavoritesTree::InSyncAccount(const QTreeWidgetItem* node) {
    for (; node != nullptr; node = node->parent()) {
        if (IsSyncAccountFolder(node)) {
            return true;
        }
    }
    return false;
}

const QString& FavoritesTree::SubscriptionMimeType() {
    static const QString type = QStringLiteral("application/x-tamsik-subscription");
    return type;
}

void FavoritesTree::mousePressEvent(QMouseEvent* event) {
    // Recorded for each button, before the early return below. The index is persistent: it follows
    // the node if rows shift and turns invalid if the node is deleted. A press over empty space
    // leaves it invalid, and startDrag then drags nothing.
    m_cDragNode = indexAt(event->position().toPoint());
    // A right click leaves the selection to the handler of nodeRightClicked.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void FavoritesTree::contextMenuEvent(QContextMenuEvent* event) {
    // A menu requested from the keyboard has no node under a pointer, so only the mouse leads to
    // nodeRightClicked.
    if (event->reason() != QContextMenuEvent::Mouse) {
        return;
    }
    if (QTreeWidgetItem* node = itemAt(event->pos())) {
        emit nodeRightClicked(node);
    }
}

void FavoritesTree::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit deleteKeyPressed();
        return;
    }
    const QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    // A key that changes no current item, such as an arrow that merely folds a folder, emits
    // nothing.
    if (currentItem() != nullptr && currentItem() != before) {
        emit keyMovedTo(currentItem());
    }
}

QMimeData* FavoritesTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    QMimeData* dragged = QTreeWidget::mimeData(items);
    // The base class's data alone doesn't get past dragEnterEvent; the key is added only for a
    // single subscription that is not being updated.
    if (dragged != nullptr && items.size() == 1 && IsNode(items.first(), ListPicture::Subscription)) {
        dragged->setData(SubscriptionMimeType(), DragPayload(NodeKey(items.first())));
    }
    return dragged;
}

void FavoritesTree::startDrag(Qt::DropActions supportedActions) {
    QTreeWidgetItem* node = itemFromIndex(m_cDragNode);
    // The node may have been deleted or begun updating since the press, so it is checked again.
    // dragEnded is emitted here too, so a listener hears the end even when no drag started.
    if (node == nullptr || !IsNode(node, ListPicture::Subscription) || !(supportedActions & Qt::MoveAction)) {
        emit dragEnded();
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData({node}));
    drag->setPixmap(node->icon(0).pixmap(iconSize().isValid() ? iconSize() : QSize(16, 16)));
    // Whatever the drop did, the node was moved by the drop's handler, never by the view.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    emit dragEnded();
}

void FavoritesTree::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is taken for what it carries: a subscription of this tree, in this process.
    if (DraggedKey(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
    // Set after the base class has done its own handling, so that this answer is the one that
    // stands.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// The base handler is not called, since it would move the items itself. The tidying it would have
// done is therefore repeated at the end, for refused drops as well.
void FavoritesTree::dropEvent(QDropEvent* event) {
    const QString draggedKey = DraggedKey(event->mimeData());
    if (draggedKey.isEmpty()) {
        event->ignore();
    } else {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        const QPoint position = event->position().toPoint();
        QTreeWidgetItem* target = itemAt(position);
        // For a row 20 pixels high starting at y 40 the centre is 49: a drop at 48 is above, one
        // at 49 is not.
        const bool above = target != nullptr && position.y() < visualItemRect(target).center().y();
        const QPersistentModelIndex targetIndex(target != nullptr ? indexFromItem(target) : QModelIndex());
        // Reported from the event loop once the drag has ended, since the handler may show a
        // message box. A target deleted meanwhile takes the drop with it.
        QMetaObject::invokeMethod(
            this,
            [this, draggedKey, targetIndex, hadTarget = target != nullptr, above] {
                QTreeWidgetItem* stillThere = itemFromIndex(targetIndex);
                // A null item alone would be ambiguous: hadTarget tells a drop over empty space,
                // which is reported, from one whose target has since gone, which is not.
                if (hadTarget && stillThere == nullptr) {
                    return;
                }
                emit nodeDropped(draggedKey, stillThere, above);
            },
            Qt::QueuedConnection);
    }
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

} // namespace tamsik
