/*
 * Uses the first field that is not empty; an item with all four empty gets just "description:" as
 * identity.
 */
#include "subscriptions/core/ItemIdentity.h"

namespace tamsik {

std::string ItemIdentity(const ParsedItem& item) {
    if (!item.title.empty()) {
        return "title:" + item.title;
    }
    if (!item.guid.empty()) {
        return "guid:" + item.guid;
    }
    if (!item.link.empty()) {
        return "link:" + item.link;
    }
    return "description:" + item.description;
}

} // namespace tamsik
