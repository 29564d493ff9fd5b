#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/core/LocalDateTime.h"

namespace tamsik {

class FeedDocument;

// The expiry pass of one update. It runs once per subscription per run of the program, and again
// after the subscription's cache period changed: the caller sets `due` when the `havecache` entry
// is "0", and sets that entry to "1" once the merge has run.
struct ExpiryPass {
    bool due = false;
    std::int16_t periodDays = -1; // CachePeriodDays of the `updatecache` entry
    LocalDateTime today;          // only its date counts
};

// Where the items a merge takes come from.
enum class MergeSource {
    // A feed's whole download: an item is known by its identity (see ItemIdentity), and a
    // deleted item the feed no longer carries is forgotten.
    FeedDownload,
    // The new items a feed server sent for one of its subscriptions: an item is known by its guid,
    // the server's id for it, since two of a feed's items may share a title. The download holds
    // only what the server sent this time, so no item counts as having left the feed.
    ServerItems,
};

// What one update changed in a cache, each item named by its identity (see ItemIdentity; the
// guid, as "guid:<guid>", for server items).
struct MergeResult {
    // The new items, in the order they now head the cache, which is the download's order.
    std::vector<std::string> added;
    // Items the expiry pass hid; they stay in the cache so that the next update does not take
    // them for new ones while the feed still carries them.
    std::vector<std::string> expired;
    // Items gone for good: deleted items the feed no longer carries, and the oldest items a full
    // cache let go to make room for new ones.
    std::vector<std::string> removed;

    // The "N" of "N nouveaux messages", and how many rows the selected row of the list moves down.
    std::int16_t addedCount() const { return static_cast<std::int16_t>(added.size()); }
};

// True when item `index` of `a` is also an item of `b`: an item of `b` has the same identity,
// compared exactly and case-sensitively. False for an index `a` does not have. One call walks the
// whole of `b`; MergeDownload indexes the identities instead.
bool ItemExists(int index, const FeedDocument& a, const FeedDocument& b);

// Merges a subscription's fresh download into its cache, both loaded: moves the items the cache
// does not have out of the download, in front of the cache's others, runs the expiry pass when it is due, and
// forgets the deleted items that left the feed (none for `MergeSource::ServerItems`). Changes nothing but the
// two documents, in memory; saving it, counting the new items in the status bar, announcing them and
// refreshing the list on display are the caller's. Matching, adding and removing take time in proportion to
// the two item counts added.
[[nodiscard]] MergeResult MergeDownload(FeedDocument& download, FeedDocument& cache, const ExpiryPass& expiry,
                                        MergeSource source = MergeSource::FeedDownload);

// The expiry pass alone, for an update whose answer says the feed has not changed since the last
// one (HTTP 304): nothing is new and nothing left the feed, but old items still expire. Hides the
// items that entered the cache more calendar days before `expiry.today` than the period allows;
// does nothing unless the pass is due and the period is 0 or more. Returns what it hid.
std::vector<std::string> ExpireItems(FeedDocument& cache, const ExpiryPass& expiry);

} // namespace tamsik
