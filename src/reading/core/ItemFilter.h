#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamsik {

struct ItemRow;

// What the filter box above the item list lets through: the rows whose title, author or category
// hold every word typed, in any order, whatever their case and accents; with `unreadOnly`, only
// the unread ones among them.
struct ItemFilter {
    std::vector<std::string> words; // folded for search
    bool unreadOnly = false;

    // Lets every row through.
    bool empty() const { return words.empty() && !unreadOnly; }
};

// The words of `typed` are what blanks separate.
ItemFilter MakeItemFilter(std::string_view typed, bool unreadOnly);

// What a row is searched in: its title, author and category folded for search, one on each line,
// so that no word is found across two of them.
std::string ItemSearchText(const ItemRow& row);

bool ItemFilterAccepts(const ItemFilter& filter, std::string_view searchText, bool read);

} // namespace tamsik
