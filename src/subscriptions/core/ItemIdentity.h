#pragma once

#include <string>

#include "subscriptions/core/ParsedFeed.h"

namespace tamsik {

// What makes two items the same item across updates: equal titles mean the same item. Many
// feeds today leave titles out; such an item is known by its guid, else its link, else its
// description, so that untitled items do not all count as one. The kinds never mix: an untitled
// item whose guid reads like another item's title is still another item.
std::string ItemIdentity(const ParsedItem& item);

} // namespace tamsik
