#pragma once

#include <QFont>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include "reading/core/ItemRows.h"

class QAction;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace tamsik {

class CommandDispatch;
class CommandSet;
class FeedDocument;
class FeedOnDisplay;
class ItemFilterBar;
class ItemListFilter;
struct ItemListSettings;

// What the item list asks of the browser pane: the channel's page, or one item's page by its
// index in the feed on display.
struct ItemPageDisplay {
    virtual ~ItemPageDisplay() = default;
    virtual void ShowChannelPage() = 0;
    virtual void ShowItemPage(int index) = 0;
};

// The item list `lvwItems` of the main window: fills it from the feed on display, sorts it by
// column, turns clicks and keys into pages, keeps each item's read state (bold title, read
// mark), marks the item on display read after `settings.readTime`, and carries out the list's
// pop-up commands and the showing and hiding of columns.
//
// Only the rows that the filter bar above the list lets through are shown; keys, commands and the
// current item go by the rows shown.
//
// The list widget `list`, the filter bar, the menus and the toolbar buttons belong to the main
// window; this controller owns only the read timer `timRead` and the filter, and is a child of
// the window. `feed`, `settings`,
// `pages` and `dispatch` outlive it. The item page shown through `pages` is followed here by the
// read delay, so the page side must not start it again.
class ItemList : public QObject {
    Q_OBJECT
public:
    ItemList(QTreeWidget& list, ItemFilterBar& filterBar, CommandSet& commands, CommandDispatch& dispatch,
             FeedDocument& feed, const ItemListSettings& settings, ItemPageDisplay& pages);
    ~ItemList() override;

    // Follows `feed`: a feed shown fills the list anew with the filter cleared; one read again
    // after an update keeps the page on display, the filter and the selected item, which moves
    // down by the new items; an emptied one empties the list and the filter.
    void Follow(FeedOnDisplay& feed);

    // Rebuilds the list from the feed on display, in document order, the filter applied; shows
    // the channel page unless an update is running.
    void FillItemList();
    // Marks the current item unread (true) or read (false); the document is saved later.
    void MarkSelectedItem(bool unread);
    // Marks the current item deleted, saves the document and removes the row.
    void DeleteSelectedItem();
    // Marks every item of the feed on display read and saves the document.
    void MarkAllItemsRead();
    // The first unread row the filter shows below the current one (from the top: the first of
    // all) made current, with its page shown as a click shows it; false when there is none.
    bool SelectNextUnread(bool fromTop);
    // Advances the sort order and header image of `column` (0-based) and returns its new order.
    SortOrder NextSortOrder(int column);

    // While a subscription update runs the browser pane keeps what it shows after a fill.
    void setUpdating(bool updating) { m_bUpdating = updating; }

    // The row the list reports as its current item: the current row when it is selected and
    // shown.
    QTreeWidgetItem* currentItem() const;
    // The index in the feed on display of the current item; -1 when there is none.
    int currentItemIndex() const;
    QTimer* timRead() const { return m_timRead; }

signals:
    // An item of the feed on display was marked read or unread, or deleted.
    void readMarksChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefillAfterUpdate(int newItems);
    // The rows the filter shows, in their order on screen.
    QList<QTreeWidgetItem*> VisibleRows() const;
    void lvwItems_ColumnClick(int column);
    bool lvwItems_KeyDown(QKeyEvent* event);
    void lvwItems_MouseUp(QMouseEvent* event);
    void mnuPopUpListViewHeader_Click(QAction* entry);
    void timRead_Timer();
    void ShowHeaderPopUp();
    void SortByColumn(int column, SortOrder order);
    void ShowHeaderImages();
    void ShowReadState(QTreeWidgetItem* item, bool read);
    // Each row shows the read mark its item has in the document.
    void ShowReadStates();
    // Lets the list itself handle `event` first.
    void Forward(QObject* target, QEvent* event);
    // The item's page, then the read delay of an unread item.
    void ShowItemPage(int index);
    void ItemPageShown(int index);

    CommandSet& m_commands;
    CommandDispatch& m_dispatch;
    FeedDocument& m_feed;
    const ItemListSettings& m_settings;
    ItemPageDisplay& m_pages;
    QTreeWidget* m_list;
    QTimer* m_timRead;
    ItemListFilter* m_filter;
    SortState m_sort{};
    QFont m_font;
    QFont m_unreadFont;
    QIcon m_rowIcon;
    QIcon m_readIcon;
    QIcon m_unreadIcon;
    bool m_bUpdating = false;
    bool m_forwarding = false; // an event sent on to the list itself, not to be handled again
};

} // namespace tamsik
