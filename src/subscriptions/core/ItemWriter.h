#pragma once

#include "subscriptions/core/ParsedFeed.h"
#include "support/core/Xml.h"

namespace tamsik {

// A new item element of `format` in `doc` that carries `item`'s fields, for an item that moves
// into a document of another format (a site that changed from RSS to Atom). The element is not
// linked into the tree yet: the caller owns it until it inserts it.
xmlNode* NewItemElement(xmlDoc* doc, FeedFormat format, const ParsedItem& item);

} // namespace tamsik
