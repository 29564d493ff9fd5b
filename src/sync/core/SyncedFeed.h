#pragma once

#include <string>
#include <vector>

#include "sync/core/GoogleReaderData.h"

namespace tamsik {

// The server's items of one subscription as an RSS 2.0 document in the cache file's format, for
// the merge into that cache file. Each item's guid is the server's item id in its long form, so
// that the item is found again by its id; its pubDate is the instant the server gives as
// `published` (the one it received it at when it gives none).
std::string SyncedItemsRss(const Subscription& subscription, const std::vector<Item>& items);

// The RFC 822 form of an instant, in UTC and in English as RSS writes it:
// "Sat, 07 Sep 2002 10:00:00 +0000".
std::string Rfc822Date(std::int64_t secondsSince1970);

} // namespace tamsik
