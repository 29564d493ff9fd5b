#pragma once

#include <optional>
#include <vector>

#include <QByteArray>

#include "sync/core/GoogleReaderData.h"

namespace tamsik {

// The JSON answers of the Google Reader API read into the core's plain values. Each gives
// nothing for a body that is not JSON, lacks the list the answer is made of, or has an entry
// without its id: what a server that is not the API (or a page in front of it) sends. Fields the
// API may leave out are left empty.
std::optional<std::vector<Subscription>> ParseSubscriptionList(const QByteArray& body);
std::optional<std::vector<Tag>> ParseTagList(const QByteArray& body);
std::optional<std::vector<UnreadCount>> ParseUnreadCounts(const QByteArray& body);
std::optional<ItemIdsPage> ParseItemIdsPage(const QByteArray& body);
std::optional<ItemsPage> ParseItemsPage(const QByteArray& body);

} // namespace tamsik
