#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reading/core/ItemColumns.h"
#include "support/core/LocalDateTime.h"

namespace tamsik {

class FeedDocument;

// The rows of the item list, without any widget: what each cell shows and what each column sorts
// on. Dates are converted once, when the rows are built, so that a sort of a large feed only
// compares values.

enum class SortOrder : std::uint8_t { None = 0, Ascending = 1, Descending = 2 };
enum class SortType : std::uint8_t { Text, Dates };

// Header images, as positions in the list's shared picture list.
inline constexpr int kNoHeaderImage = -1;
inline constexpr int kSortDescendingImage = 8;
inline constexpr int kSortAscendingImage = 9;

// The read-state cell's text, which is what sorting by that column compares.
inline constexpr std::string_view kUnreadCellText = "u";
inline constexpr std::string_view kReadCellText = "r";

// One item as the feed document gives it.
struct ItemFields {
    std::string title;
    bool read = false;
    std::string pubDate;      // as the feed writes it
    std::string downloadDate; // in the general date form
    std::string author;
    std::string category;
};

struct ItemRow {
    std::int16_t key = 0; // the item's index in the feed document
    bool read = false;
    std::array<std::string, kColumnCount> cells; // in column order
    std::optional<LocalDateTime> publicationDate;
    std::optional<LocalDateTime> downloadDate;

    // The read state and the read-state cell together.
    void SetRead(bool isRead);
};

ItemRow MakeItemRow(std::int16_t key, const ItemFields& fields);

// One row per item not marked deleted, in document order.
std::vector<ItemRow> BuildItemRows(const FeedDocument& feed);

// "TITRE", "READ", "PUBDATE", "TELDATE", "AUTEUR", "CAT".
std::string_view ColumnKey(std::size_t column);
SortType ColumnSortType(std::size_t column);

// Text columns compare their cells as they are, character by character (code point order, case
// counts); date columns compare the converted dates, a row without a date before every date.
bool RowLess(const ItemRow& left, const ItemRow& right, std::size_t column);

// Sorts any sequence whose elements lead to a row through `rowOf`, stably: rows that compare
// equal keep the order they had. SortOrder::None leaves the sequence as it is.
template <typename Iterator, typename RowOf>
void StableSortByColumn(Iterator first, Iterator last, std::size_t column, SortOrder order, RowOf rowOf) {
    if (order == SortOrder::None || column >= kColumnCount) {
        return;
    }
    const bool ascending = order == SortOrder::Ascending;
    std::stable_sort(first, last, [&](const auto& left, const auto& right) {
        return ascending ? RowLess(rowOf(left), rowOf(right), column)
                         : RowLess(rowOf(right), rowOf(left), column);
    });
}

void SortItemRows(std::vector<ItemRow>& rows, std::size_t column, SortOrder order);

// The sort state of one column: its order and its header image.
struct ColumnSort {
    SortOrder order = SortOrder::None;
    int headerImage = kNoHeaderImage;
};
using SortState = std::array<ColumnSort, kColumnCount>;

// Advances the header images for a click on `column` and returns the order the column sorts in
// now; the caller stores it as the column's order. A column that is not the one sorted by clears
// every header image first. Only header images are cleared, so a column clicked again after
// another one continues from the order it had.
SortOrder NextSortOrder(SortState& state, std::size_t column);

} // namespace tamsik
