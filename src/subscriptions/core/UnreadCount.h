#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tamsik {

class FeedDocument;

// The items of `feed` the user has still to read: neither read nor deleted.
int CountUnread(const FeedDocument& feed);
// Marks read every item of `feed` that is not deleted; the number of items that were unread.
int MarkEveryItemRead(FeedDocument& feed);

// A node's caption in the tree: "Name (N)" while it holds unread items, the name alone at 0.
std::string UnreadCaption(std::string_view name, int unread);

// A folder's count: what the nodes it holds count together.
int SumUnread(std::span<const int> counts);

// The `unread` of a `feed` in feeds.xml: a count in decimal digits. Nothing for a file written
// before counts were kept, or text that is no count, so that the count is taken again from the
// cache file.
std::optional<int> ParseUnreadCount(std::string_view text);
std::string UnreadCountText(int count);

} // namespace tamsik
