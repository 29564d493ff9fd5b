#pragma once

#include <optional>
#include <string>
#include <utility>

#include <QStringList>
#include <QTreeWidgetItem>

#include "reading/core/ItemFilter.h"
#include "reading/core/ItemRows.h"

namespace tamsik {

// A row of the item list that carries what it shows, sorts on and is searched in, so that a sort
// or a filter works on values without asking the widget for texts or parsing dates again.
class ItemListRow : public QTreeWidgetItem {
public:
    ItemListRow(const QStringList& texts, ItemRow itemRow)
        : QTreeWidgetItem(texts, UserType)
        , row(std::move(itemRow)) {}

    ItemRow row;
    // The filter hides the row; the view is told only when this changes.
    bool filteredOut = false;

    // Folded the first time a filter asks: most lists are never filtered.
    const std::string& searchText() {
        if (!m_searchText) {
            m_searchText = ItemSearchText(row);
        }
        return *m_searchText;
    }

private:
    std::optional<std::string> m_searchText;
};

// Every row of the item list is an ItemListRow.
inline ItemListRow& ListRowOf(QTreeWidgetItem* item) {
    return *static_cast<ItemListRow*>(item);
}

inline ItemRow& RowOf(QTreeWidgetItem* item) {
    return ListRowOf(item).row;
}

} // namespace tamsik
