/*
 * Turns the text typed above the item list into search words and tests rows against them.
 * MakeItemFilter folds and splits the typed text, and ItemSearchText folds a row's cells the same
 * way, so ItemFilterAccepts needs only plain substring searches. It folds nothing itself: its
 * search text must come from ItemSearchText.
 */
#include "reading/core/ItemFilter.h"

#include <cstddef>

#include "reading/core/ItemRows.h"
#include "reading/core/SearchFolding.h"

namespace tamsik {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

ItemFilter MakeItemFilter(std::string_view typed, bool unreadOnly) {
    ItemFilter filter;
    filter.unreadOnly = unreadOnly;
    // Folded first, so that a no-break space typed or pasted separates words too.
    const std::string folded = FoldedForSearch(typed);
    std::size_t at = 0;
    while (at < folded.size()) {
        while (at < folded.size() && IsBlank(folded[at])) {
            ++at;
        }
        const std::size_t end = [&] {
            std::size_t past = at;
            while (past < folded.size() && !IsBlank(folded[past])) {
                ++past;
            }
            return past;
        }();
        // Blanks at the end of the text leave `at` and `end` equal; an empty word is not stored
        // for them.
        if (end > at) {
            filter.words.push_back(folded.substr(at, end - at));
        }
        at = end;
    }
    return filter;
}

std::string ItemSearchText(const ItemRow& row) {
    std::string text = FoldedForSearch(row.cells[kColumnTitle]);
    text += '\n';
    text += FoldedForSearch(row.cells[kColumnAuthor]);
    text += '\n';
    text += FoldedForSearch(row.cells[kColumnCategory]);
    return text;
}

bool ItemFilterAccepts(const ItemFilter& filter, std::string_view searchText, bool read) {
    if (filter.unreadOnly && read) {
        return false;
    }
    // A word also matches inside a longer one, and without words this loop rejects nothing.
    for (const std::string& word : filter.words) {
        if (searchText.find(word) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

} // namespace tamsik
