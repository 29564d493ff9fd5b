/*
 * Builds the item list's rows from a feed document and sorts them by column. BuildItemRows gathers
 * the fields of each item that is not deleted, and MakeItemRow turns them into cell texts and
 * parsed dates; RowLess compares those dates instead of their cells. On a header click,
 * NextSortOrder works out the order that SortItemRows is then given.
 */
#include "reading/core/ItemRows.h"

#include <utility>

#include "reading/core/UntitledItemCaption.h"
#include "subscriptions/core/FeedDocument.h"
#include "support/core/GeneralDate.h"
#include "support/core/modTimeZone.h"

namespace tamsik {
namespace {

// Indexed by ItemColumn, so the keys must stay in the enum's order.
constexpr std::array<std::string_view, kColumnCount> kColumnKeys{"TITRE",   "READ",   "PUBDATE",
                                                                 "TELDATE", "AUTEUR", "CAT"};

// An empty optional is smaller than every date.
bool DateLess(const std::optional<LocalDateTime>& left, const std::optional<LocalDateTime>& right) {
    // Two missing dates are equal, neither less than the other, as the strict ordering of a stable
    // sort requires.
    if (!right) {
        return false;
    }
    return !left || *left < *right;
}

} // namespace

// Setting `read` alone would leave the cell, which sorting compares, out of step.
void ItemRow::SetRead(bool isRead) {
    read = isRead;
    // One character each; assigning the view itself trips GCC 12's -Wrestrict false positive.
    cells[kColumnRead].assign(1, (isRead ? kReadCellText : kUnreadCellText).front());
}

ItemRow MakeItemRow(std::int16_t key, const ItemFields& fields) {
    ItemRow row;
    row.key = key;
    row.publicationDate = modTimeZone::ParseFeedDate(fields.pubDate);
    row.downloadDate = ParseGeneralDate(fields.downloadDate);
    row.cells[kColumnTitle] = fields.title;
    row.SetRead(fields.read);
    // A publication date that does not parse gives an empty cell, while the download date is shown
    // as stored even then.
    row.cells[kColumnPublicationDate] =
        row.publicationDate ? FormatGeneralDate(*row.publicationDate) : std::string();
    row.cells[kColumnDownloadDate] = fields.downloadDate;
    row.cells[kColumnAuthor] = fields.author;
    row.cells[kColumnCategory] = fields.category;
    return row;
}

std::vector<ItemRow> BuildItemRows(const FeedDocument& feed) {
    std::vector<ItemRow> rows;
    const std::int16_t count = feed.itemCount();
    // A negative count cast to std::size_t would ask for an enormous reservation.
    rows.reserve(static_cast<std::size_t>(std::max<std::int16_t>(count, 0)));
    // Reused for all items, so each pass must set every field or the previous item's value stays.
    ItemFields fields;
    for (std::int16_t i = 0; i < count; ++i) {
        if (feed.itemDeleted(i)) {
            continue;
        }
        fields.title = feed.itemTitle(i);
        if (fields.title.empty()) {
            fields.title = UntitledItemCaption(feed.itemDescription(i), feed.itemLink(i));
        }
        fields.read = feed.itemRead(i);
        fields.pubDate = feed.itemPubDate(i);
        fields.downloadDate = feed.itemDownloadDate(i);
        fields.author = feed.itemAuthor(i);
        fields.category = feed.itemCategory(i);
        // The key is the document index, not the row's position: if item 1 of three is deleted,
        // the rows have keys 0 and 2.
        rows.push_back(MakeItemRow(i, fields));
    }
    return rows;
}

std::string_view ColumnKey(std::size_t column) {
    return column < kColumnCount ? kColumnKeys[column] : std::string_view();
}

SortType ColumnSortType(std::size_t column) {
    const std::string_view key = ColumnKey(column);
    return key == "PUBDATE" || key == "TELDATE" ? SortType::Dates : SortType::Text;
}

bool RowLess(const ItemRow& left, const ItemRow& right, std::size_t column) {
    if (column >= kColumnCount) {
        return false;
    }
    if (ColumnSortType(column) == SortType::Dates) {
        return column == kColumnPublicationDate ? DateLess(left.publicationDate, right.publicationDate)
                                                : DateLess(left.downloadDate, right.downloadDate);
    }
    return left.cells[column] < right.cells[column];
}

void SortItemRows(std::vector<ItemRow>& rows, std::size_t column, SortOrder order) {
    // The explicit reference return type keeps each comparison from copying whole rows.
    StableSortByColumn(rows.begin(), rows.end(), column, order,
                       [](const ItemRow& row) -> const ItemRow& { return row; });
}

SortOrder NextSortOrder(SortState& state, std::size_t column) {
    if (column >= kColumnCount) {
        return SortOrder::None;
    }
    if (state[column].headerImage == kNoHeaderImage) {
        for (ColumnSort& each : state) {
            each.headerImage = kNoHeaderImage;
        }
    }
    // `order` is only read here: Ascending gives Descending, None and Descending give Ascending.
    // Until the caller stores the result, another call returns the same order.
    if (state[column].order == SortOrder::Ascending) {
        state[column].headerImage = kSortDescendingImage;
        return SortOrder::Descending;
    }
    state[column].headerImage = kSortAscendingImage;
    return SortOrder::Ascending;
}

} // namespace tamsik
