/*
 * Takes unread counts from a feed's items and turns them into tree captions, folder sums and the
 * `unread` text of feeds.xml. Counting and marking share one test, neither read nor deleted, and
 * must keep sharing it, or the number MarkEveryItemRead returns would no longer match the count
 * shown before.
 */
#include "subscriptions/core/UnreadCount.h"

#include <charconv>
#include <limits>
#include <numeric>

#include "subscriptions/core/FeedDocument.h"

namespace tamsik {

int CountUnread(const FeedDocument& feed) {
    int unread = 0;
    for (int i = 0; i < feed.itemCount(); ++i) {
        if (!feed.itemRead(i) && !feed.itemDeleted(i)) {
            ++unread;
        }
    }
    return unread;
}

// Deleted items keep the read state they had.
int MarkEveryItemRead(FeedDocument& feed) {
    int marked = 0;
    for (int i = 0; i < feed.itemCount(); ++i) {
        if (!feed.itemRead(i) && !feed.itemDeleted(i)) {
            feed.setItemRead(i, true);
            ++marked;
        }
    }
    return marked;
}

// "News" with 3 gives "News (3)"; a negative count is treated like 0.
std::string UnreadCaption(std::string_view name, int unread) {
    std::string caption(name);
    if (unread > 0) {
        caption += " (" + std::to_string(unread) + ")";
    }
    return caption;
}

int SumUnread(std::span<const int> counts) {
    // Summed wide: a hand-edited file may hold counts that together pass what an int holds.
    const long long sum = std::accumulate(counts.begin(), counts.end(), 0LL);
    // Only the upper end is capped: 2147483647 and 1 give 2147483647. No counts at all give 0.
    return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
}

std::optional<int> ParseUnreadCount(std::string_view text) {
    int count = 0;
    const char* end = text.data() + text.size();
    // from_chars would accept a minus sign, so the first character must be a digit: "-3" is
    // refused here, "12a" and a number too big for an int below.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto [rest, error] = std::from_chars(text.data(), end, count);
    if (error != std::errc() || rest != end) {
        return std::nullopt;
    }
    return count;
}

std::string UnreadCountText(int count) {
    return std::to_string(count);
}

} // namespace tamsik
