#pragma once

#include <QObject>

class QTreeWidget;
class QTreeWidgetItem;

namespace tamsik {

class ItemFilterBar;

// Shows only the rows of the item list that the filter bar lets through, at each change of the
// bar. The current item that a filter hides is let go and remembered: it is the current item
// again once a filter shows it, unless the user chose another one meanwhile. Rows are tested when
// the filter changes or the list is filled, not when an item is marked read, so that the item
// being read does not vanish under "Non lus seulement".
//
// The list and the bar belong to the main window and outlive this child of the list.
class ItemListFilter : public QObject {
    Q_OBJECT
public:
    ItemListFilter(QTreeWidget& list, ItemFilterBar& bar);

    // Hides and shows the rows by the bar's filter.
    void Apply();
    // Empties the bar and forgets the current item it hid, before the list is filled anew or
    // emptied: the rows of the list are not touched.
    void Reset();
    // The rows are back in the list in another order: the ones filtered out are hidden again.
    void HideFilteredOutRows();

    // The current item the filter hid, if any, for a refill that puts it back.
    QTreeWidgetItem* hiddenCurrent() const { return m_hiddenCurrent; }
    void setHiddenCurrent(QTreeWidgetItem* row) { m_hiddenCurrent = row; }

private:
    void Forget() { m_hiddenCurrent = nullptr; }

    QTreeWidget* m_list;
    ItemFilterBar* m_bar;
    QTreeWidgetItem* m_hiddenCurrent = nullptr;
};

} // namespace tamsik
