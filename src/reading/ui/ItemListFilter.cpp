#include "reading/ui/ItemListFilter.h"

#include <QTreeWidget>

#include "reading/core/ItemFilter.h"
#include "reading/ui/ItemFilterBar.h"
#include "reading/ui/ItemListRow.h"

namespace tamsik {

ItemListFilter::ItemListFilter(QTreeWidget& list, ItemFilterBar& bar)
    : QObject(&list)
    , m_list(&list)
    , m_bar(&bar) {
    setObjectName("ItemListFilter");
    connect(m_bar, &ItemFilterBar::changed, this, &ItemListFilter::Apply);
    // An emptied list deletes its rows, whoever empties it; a sort takes them out and puts the
    // same rows back, which keeps them.
    connect(m_list->model(), &QAbstractItemModel::modelAboutToBeReset, this, &ItemListFilter::Forget);
}

void ItemListFilter::Apply() {
    QTreeWidgetItem* current = m_list->currentItem();
    if (current != nullptr && (!current->isSelected() || current->isHidden())) {
        current = nullptr;
    }
    if (current != nullptr) {
        m_hiddenCurrent = nullptr; // the user chose this one since
    }

    const ItemFilter filter = m_bar->filter();
    const QModelIndex root = m_list->rootIndex();
    const int count = m_list->topLevelItemCount();
    // By row number: asking a row for its own index would search the list for it after a sort.
    for (int at = 0; at < count; ++at) {
        ItemListRow& row = ListRowOf(m_list->topLevelItem(at));
        const bool out = !filter.empty() && !ItemFilterAccepts(filter, row.searchText(), row.row.read);
        if (out != row.filteredOut) {
            row.filteredOut = out;
            m_list->setRowHidden(at, root, out);
        }
    }

    if (current != nullptr && ListRowOf(current).filteredOut) {
        m_hiddenCurrent = current;
        m_list->setCurrentItem(nullptr);
        m_list->clearSelection();
    } else if (current == nullptr && m_hiddenCurrent != nullptr && !ListRowOf(m_hiddenCurrent).filteredOut) {
        m_list->setCurrentItem(m_hiddenCurrent);
        m_list->scrollToItem(m_hiddenCurrent);
        m_hiddenCurrent = nullptr;
    }
}

void ItemListFilter::Reset() {
    Forget();
    m_bar->clear();
}

// Rows taken out of the list and put back are shown: the view forgets what it hid.
void ItemListFilter::HideFilteredOutRows() {
    const QModelIndex root = m_list->rootIndex();
    const int count = m_list->topLevelItemCount();
    for (int at = 0; at < count; ++at) {
        if (ListRowOf(m_list->topLevelItem(at)).filteredOut) {
            m_list->setRowHidden(at, root, true);
        }
    }
}

} // namespace tamsik
