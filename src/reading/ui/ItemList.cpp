#include "reading/ui/ItemList.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include "reading/core/ItemListSettings.h"
#include "reading/ui/ItemListFilter.h"
#include "reading/ui/ItemListRow.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/UnreadCount.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/CommandSet.h"
#include "support/ui/Pictures.h"

namespace tamsik {
namespace {

// The largest delay the Options dialog lets through.
constexpr int kLongestReadTime = 3'600'000;
constexpr int kDesignReadInterval = 3000;

constexpr std::array<const char*, kColumnCount> kHeaderEntries{
    command::kTitleColumn,        command::kReadColumn,   command::kPublicationDateColumn,
    command::kDownloadDateColumn, command::kAuthorColumn, command::kCategoryColumn};
constexpr std::array<const char*, 4> kRowCommands{command::kDeleteItem, command::kMarkAsRead,
                                                  command::kMarkAsUnread, command::kMarkAllItemsRead};

// The read-state column is 16 pixels wide: it shows its mark alone, while its text "u" or "r"
// stays in the row for sorting and for whoever reads the cell.
class ReadMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasDisplay;
        option->decorationAlignment = Qt::AlignCenter;
    }
};

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ItemList::ItemList(QTreeWidget& list, ItemFilterBar& filterBar, CommandSet& commands,
                   CommandDispatch& dispatch, FeedDocument& feed, const ItemListSettings& settings,
                   ItemPageDisplay& pages)
    : QObject(list.window())
    , m_commands(commands)
    , m_dispatch(dispatch)
    , m_feed(feed)
    , m_settings(settings)
    , m_pages(pages)
    , m_list(&list)
    , m_timRead(new QTimer(this))
    , m_filter(new ItemListFilter(list, filterBar))
    , m_font(QStringLiteral("MS Sans Serif"), 8)
    , m_unreadFont(m_font)
    , m_rowIcon(Pictures::list(ListPicture::ItemRow))
    , m_readIcon(Pictures::list(ListPicture::ReadMark))
    , m_unreadIcon(Pictures::list(ListPicture::UnreadMark)) {
    setObjectName("ItemList");
    m_unreadFont.setBold(true);

    m_timRead->setObjectName("timRead");
    m_timRead->setSingleShot(true);
    m_timRead->setInterval(kDesignReadInterval);
    connect(m_timRead, &QTimer::timeout, this, &ItemList::timRead_Timer);

    // Key presses reach the list, mouse presses its viewport.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_list->setItemDelegateForColumn(kColumnRead, new ReadMarkDelegate(m_list));

    QHeaderView* header = m_list->header();
    header->setSectionsClickable(true);
    // The arrow says which column the rows are in order of, and which way; none in document order.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, &ItemList::lvwItems_ColumnClick);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this] { ShowHeaderPopUp(); });

    dispatch.on(command::kDeleteItem, [this] { DeleteSelectedItem(); });
    dispatch.on(command::kMarkAsRead, [this] { MarkSelectedItem(false); });
    dispatch.on(command::kMarkAsUnread, [this] { MarkSelectedItem(true); });
    dispatch.on(command::kMarkAllItemsRead, [this] { MarkAllItemsRead(); });
    for (const char* key : kHeaderEntries) {
        dispatch.on(key, [this, key] { mnuPopUpListViewHeader_Click(m_commands.action(key)); });
    }
}

ItemList::~ItemList() {
    // The dispatch outlives the list; its commands do nothing once the list is gone.
    for (const char* key : kRowCommands) {
        m_dispatch.on(key, {});
    }
    for (const char* key : kHeaderEntries) {
        m_dispatch.on(key, {});
    }
}

QTreeWidgetItem* ItemList::currentItem() const {
    QTreeWidgetItem* current = m_list->currentItem();
    return current != nullptr && current->isSelected() && !current->isHidden() ? current : nullptr;
}

QList<QTreeWidgetItem*> ItemList::VisibleRows() const {
    QList<QTreeWidgetItem*> rows;
    const int count = m_list->topLevelItemCount();
    rows.reserve(count);
    for (int at = 0; at < count; ++at) {
        QTreeWidgetItem* row = m_list->topLevelItem(at);
        if (!ListRowOf(row).filteredOut) {
            rows.append(row);
        }
    }
    return rows;
}

int ItemList::currentItemIndex() const {
    QTreeWidgetItem* current = currentItem();
    return current != nullptr ? RowOf(current).key : -1;
}

void ItemList::Follow(FeedOnDisplay& feed) {
    // The filter belongs to the feed it was typed for.
    connect(&feed, &FeedOnDisplay::shown, this, [this] {
        m_filter->Reset();
        FillItemList();
    });
    connect(&feed, &FeedOnDisplay::reloaded, this, &ItemList::RefillAfterUpdate);
    connect(&feed, &FeedOnDisplay::cleared, this, [this] {
        m_filter->Reset();
        m_list->clear();
    });
    connect(&feed, &FeedOnDisplay::marksChanged, this, &ItemList::ShowReadStates);
}

void ItemList::RefillAfterUpdate(int newItems) {
    const int selectedRow = m_list->indexOfTopLevelItem(currentItem());
    const int hiddenRow = m_list->indexOfTopLevelItem(m_filter->hiddenCurrent());
    // The page the user reads stays in the browser pane.
    m_bUpdating = true;
    FillItemList();
    m_bUpdating = false;
    // The new items came in front of the old ones. The filter stays: the row kept is current
    // again when the filter shows it, and remembered otherwise.
    const auto rowAfter = [&](int before) {
        return before >= 0 ? m_list->topLevelItem(before + newItems) : nullptr;
    };
    QTreeWidgetItem* kept = selectedRow >= 0 ? rowAfter(selectedRow) : rowAfter(hiddenRow);
    if (kept == nullptr) {
        return;
    }
    if (ListRowOf(kept).filteredOut) {
        m_filter->setHiddenCurrent(kept);
    } else {
        m_list->setCurrentItem(kept);
        m_list->scrollToItem(kept);
    }
}

void ItemList::FillItemList() {
    m_list->clear();
    m_list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // No item is on display yet.
    for (const char* key : {command::kComments, command::kAttachment}) {
        if (QAction* button = m_commands.action(key)) {
            button->setEnabled(false);
        }
    }
    if (!m_bUpdating) {
        m_pages.ShowChannelPage();
    }

    std::vector<ItemRow> rows = BuildItemRows(m_feed);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    QStringList texts;
    for (ItemRow& row : rows) {
        texts.clear();
        for (const std::string& cell : row.cells) {
            texts.append(Text(cell));
        }
        const bool read = row.read;
        const std::int16_t key = row.key;
        auto* item = new ItemListRow(texts, std::move(row));
        item->setData(kColumnTitle, Qt::UserRole, static_cast<int>(key));
        item->setIcon(kColumnTitle, m_rowIcon);
        item->setIcon(kColumnRead, read ? m_readIcon : m_unreadIcon);
        const QFont& font = read ? m_font : m_unreadFont;
        for (int column = 0; column < static_cast<int>(kColumnCount); ++column) {
            item->setFont(column, font);
        }
        items.append(item);
    }
    // Added at once, so that the view lays them out once.
    m_list->addTopLevelItems(items);
    m_filter->Apply();
}

void ItemList::MarkSelectedItem(bool unread) {
    QTreeWidgetItem* current = currentItem();
    if (current == nullptr) {
        return;
    }
    ShowReadState(current, !unread);
    m_list->viewport()->update();
    m_feed.setItemRead(RowOf(current).key, !unread);
    emit readMarksChanged();
}

void ItemList::ShowReadState(QTreeWidgetItem* item, bool read) {
    ItemRow& row = RowOf(item);
    row.SetRead(read);
    const QFont& font = read ? m_font : m_unreadFont;
    for (int column = 0; column < static_cast<int>(kColumnCount); ++column) {
        item->setFont(column, font);
    }
    item->setIcon(kColumnRead, read ? m_readIcon : m_unreadIcon);
    item->setText(kColumnRead, Text(row.cells[kColumnRead]));
}

void ItemList::ShowReadStates() {
    for (int at = 0; at < m_list->topLevelItemCount(); ++at) {
        QTreeWidgetItem* item = m_list->topLevelItem(at);
        const bool read = m_feed.itemRead(RowOf(item).key);
        if (RowOf(item).read != read) {
            ShowReadState(item, read);
        }
    }
    m_list->viewport()->update();
}

void ItemList::MarkAllItemsRead() {
    if (MarkEveryItemRead(m_feed) == 0) {
        return;
    }
    ShowReadStates();
    // Kept at once, as a deletion is: many marks at stake. A document that could not be written
    // is written again at the next save.
    static_cast<void>(m_feed.save());
    emit readMarksChanged();
}

bool ItemList::SelectNextUnread(bool fromTop) {
    const QList<QTreeWidgetItem*> rows = VisibleRows();
    const qsizetype start = fromTop ? 0 : rows.indexOf(currentItem()) + 1;
    for (qsizetype at = start; at < rows.size(); ++at) {
        QTreeWidgetItem* row = rows.at(at);
        if (!RowOf(row).read) {
            m_list->setCurrentItem(row);
            m_list->scrollToItem(row);
            if (QAction* sendMail = m_commands.action(command::kSendMail)) {
                sendMail->setEnabled(true);
            }
            ShowItemPage(RowOf(row).key);
            return true;
        }
    }
    return false;
}

void ItemList::DeleteSelectedItem() {
    QTreeWidgetItem* current = currentItem();
    if (current == nullptr) {
        return;
    }
    m_feed.deleteItem(RowOf(current).key);
    // No command reports anything; a document that could not be written keeps the item marked
    // deleted in memory and is written again at the next save.
    static_cast<void>(m_feed.save());
    delete m_list->takeTopLevelItem(m_list->indexOfTopLevelItem(current));
    emit readMarksChanged();
}

SortOrder ItemList::NextSortOrder(int column) {
    if (column < 0 || column >= static_cast<int>(kColumnCount)) {
        return SortOrder::None;
    }
    const SortOrder order = tamsik::NextSortOrder(m_sort, static_cast<std::size_t>(column));
    ShowHeaderImages();
    return order;
}

void ItemList::ShowHeaderImages() {
    QTreeWidgetItem* header = m_list->headerItem();
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        const int image = m_sort[column].headerImage;
        header->setIcon(static_cast<int>(column),
                        image == kNoHeaderImage ? QIcon() : Pictures::list(static_cast<ListPicture>(image)));
    }
}

void ItemList::lvwItems_ColumnClick(int column) {
    if (column < 0 || column >= static_cast<int>(kColumnCount)) {
        return;
    }
    const SortOrder order = NextSortOrder(column);
    m_sort[static_cast<std::size_t>(column)].order = order;
    SortByColumn(column, order);
    m_list->header()->setSortIndicator(column, order == SortOrder::Descending ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder);
}

void ItemList::SortByColumn(int column, SortOrder order) {
    // Taking the rows out and putting them back in their new order is one removal and one
    // insertion for the view; the current row and the selection are put back afterwards.
    QTreeWidgetItem* current = m_list->currentItem();
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    QList<QTreeWidgetItem*> items = m_list->invisibleRootItem()->takeChildren();
    StableSortByColumn(items.begin(), items.end(), static_cast<std::size_t>(column), order,
                       [](QTreeWidgetItem* item) -> const ItemRow& { return RowOf(item); });
    m_list->addTopLevelItems(items);
    m_filter->HideFilteredOutRows();
    if (current != nullptr) {
        m_list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }
    for (QTreeWidgetItem* item : selected) {
        item->setSelected(true);
    }
}

void ItemList::Forward(QObject* target, QEvent* event) {
    m_forwarding = true;
    QCoreApplication::sendEvent(target, event);
    m_forwarding = false;
}

bool ItemList::eventFilter(QObject* watched, QEvent* event) {
    if (m_forwarding) {
        return false;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        return lvwItems_KeyDown(static_cast<QKeyEvent*>(event));
    }
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press below the last row leaves the selection as it is.
            return m_list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr;
        case QEvent::MouseButtonRelease:
            // The list settles its selection on release; the handler sees the result.
            Forward(watched, event);
            lvwItems_MouseUp(static_cast<QMouseEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ItemList::lvwItems_KeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_N && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Before the list's own search by first letter.
        m_dispatch.dispatch(command::kNextUnread);
        return true;
    }
    QTreeWidgetItem* current = currentItem();
    if (current == nullptr) {
        return false;
    }
    // Positions count the rows the filter shows, as the list moves among them.
    const QList<QTreeWidgetItem*> rows = VisibleRows();
    const int position = static_cast<int>(rows.indexOf(current)) + 1;
    const int count = static_cast<int>(rows.size());
    const auto keyAt = [&rows](int at) { return RowOf(rows.at(at - 1)).key; };
    switch (event->key()) {
    case Qt::Key_Down: {
        const int target = std::min(position + 1, count);
        // The list moves the selection first, so that the read delay applies to the row shown.
        Forward(m_list, event);
        if (target > 0) {
            ShowItemPage(keyAt(target));
        }
        return true;
    }
    case Qt::Key_Up: {
        const int target = std::max(1, position - 1);
        Forward(m_list, event);
        ShowItemPage(keyAt(target));
        return true;
    }
    case Qt::Key_Delete: {
        // The row that follows moves into the freed place; after the last row, the one before.
        const int target = position == count ? std::max(1, position - 1) : position;
        DeleteSelectedItem();
        const QList<QTreeWidgetItem*> left = VisibleRows();
        if (left.isEmpty()) {
            m_pages.ShowChannelPage();
        } else {
            m_list->setCurrentItem(left.at(target - 1));
            ShowItemPage(RowOf(m_list->currentItem()).key);
        }
        return true;
    }
    default:
        return false;
    }
}

void ItemList::lvwItems_MouseUp(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem* current = currentItem();
    if (current == nullptr) {
        if (event->button() == Qt::RightButton) {
            ShowHeaderPopUp();
        }
        return;
    }
    if (QAction* sendMail = m_commands.action(command::kSendMail)) {
        sendMail->setEnabled(true);
    }
    QTreeWidgetItem* under = m_list->itemAt(point);
    if (under == nullptr) {
        return; // below the last row
    }
    if (event->button() == Qt::RightButton) {
        const bool read = m_feed.itemRead(RowOf(under).key);
        m_commands.action(command::kMarkAsRead)->setEnabled(!read);
        m_commands.action(command::kMarkAsUnread)->setEnabled(read);
        m_commands.menu(command::kItemListPopUp)->popup(m_list->viewport()->mapToGlobal(point));
    } else if (event->button() == Qt::LeftButton) {
        if (m_list->header()->logicalIndexAt(point.x()) == kColumnRead) {
            MarkSelectedItem(RowOf(under).read); // a read mark turns unread, and the other way
            // The toggle is not a choice of item: no page is shown for it.
            current->setSelected(false);
        } else {
            ShowItemPage(RowOf(current).key);
        }
    }
}

void ItemList::ShowHeaderPopUp() {
    m_commands.menu(command::kColumnsPopUp)->popup(QCursor::pos());
}

void ItemList::mnuPopUpListViewHeader_Click(QAction* entry) {
    if (entry == nullptr) {
        return;
    }
    const int number = entry->data().toInt();
    if (number < 1 || number > static_cast<int>(kColumnCount)) {
        return;
    }
    const int column = number - 1;
    const auto index = static_cast<std::size_t>(column);
    // The check mark has already turned when the entry was triggered; the column's own state is
    // what was shown.
    const bool shown = !m_list->isColumnHidden(column);
    if (shown) {
        m_list->setColumnHidden(column, true);
    } else {
        const std::int16_t width = m_settings.columnWidth[index] != 0
                                       ? m_settings.columnWidth[index]
                                       : ItemListSettings::defaultColumnWidth[index];
        m_list->setColumnHidden(column, false);
        m_list->setColumnWidth(column, width);
    }
    entry->setChecked(!shown);
}

void ItemList::ShowItemPage(int index) {
    m_pages.ShowItemPage(index);
    ItemPageShown(index);
}

void ItemList::ItemPageShown(int index) {
    if (m_feed.itemRead(index)) {
        return; // a running count is left alone
    }
    const std::int32_t delay = m_settings.readTime;
    if (delay > 0) {
        m_timRead->stop();
        m_timRead->setInterval(std::min(delay, kLongestReadTime));
        m_timRead->start();
    } else if (delay == 0) {
        MarkSelectedItem(false);
    }
}

void ItemList::timRead_Timer() {
    m_timRead->stop();
    MarkSelectedItem(false);
}

} // namespace tamsik
