#include "subscriptions/core/FeedMerge.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/UpdateSchedule.h"

namespace tamsik {
namespace {

// The most items a document holds; appending to a full one lets its last item go.
constexpr std::int16_t kFullDocument = std::numeric_limits<std::int16_t>::max();

// Where an identity occurs, for the whole of one update.
struct Occurrence {
    bool inCache = false;
    bool inDownload = false;
};

// The identities of one update and where they occur. The identities lie end to end in one buffer
// and are found through an open-addressing table of their hashes, so that indexing 20,000 items
// takes a handful of allocations rather than two per item: right after a document has been freed,
// every allocation on that fragmented heap is slow.
class IdentityIndex {
public:
    explicit IdentityIndex(std::size_t expectedIdentities) {
        m_entries.reserve(expectedIdentities);
        m_text.reserve(expectedIdentities * kTypicalIdentitySize);
        Rehash(SlotCountFor(expectedIdentities));
    }

    // The occurrence of `identity`, entered if it is new; valid until the next Enter.
    Occurrence& Enter(std::string_view identity) {
        const std::size_t hash = std::hash<std::string_view>{}(identity);
        std::size_t slot = SlotOf(identity, hash);
        if (m_slots[slot] == kEmpty) {
            if (SlotCountFor(m_entries.size() + 1) > m_slots.size()) {
                Rehash(m_slots.size() * 2);
                slot = SlotOf(identity, hash);
            }
            m_entries.push_back({hash, m_text.size(), identity.size(), {}});
            m_text.append(identity);
            m_slots[slot] = m_entries.size();
        }
        return m_entries[m_slots[slot] - 1].occurrence;
    }

    // Nothing for an identity never entered.
    const Occurrence* Find(std::string_view identity) const {
        const std::size_t slot = SlotOf(identity, std::hash<std::string_view>{}(identity));
        return m_slots[slot] == kEmpty ? nullptr : &m_entries[m_slots[slot] - 1].occurrence;
    }

private:
    struct Entry {
        std::size_t hash;
        std::size_t offset; // in m_text
        std::size_t length;
        Occurrence occurrence;
    };

    static constexpr std::size_t kEmpty = 0; // slots hold an entry's position plus one
    static constexpr std::size_t kTypicalIdentitySize = 48;

    // At most half the slots in use keeps the probe sequences short.
    static std::size_t SlotCountFor(std::size_t entries) {
        return std::bit_ceil(std::max<std::size_t>(16, entries * 2));
    }

    // The slot holding `identity`, or the empty slot where it belongs.
    std::size_t SlotOf(std::string_view identity, std::size_t hash) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            if (m_slots[slot] == kEmpty) {
                return slot;
            }
            const Entry& entry = m_entries[m_slots[slot] - 1];
            if (entry.hash == hash &&
                std::string_view(m_text).substr(entry.offset, entry.length) == identity) {
                return slot;
            }
        }
    }

    void Rehash(std::size_t slotCount) {
        m_slots.assign(slotCount, kEmpty);
        const std::size_t mask = slotCount - 1;
        for (std::size_t position = 0; position < m_entries.size(); ++position) {
            std::size_t slot = m_entries[position].hash & mask;
            while (m_slots[slot] != kEmpty) {
                slot = (slot + 1) & mask;
            }
            m_slots[slot] = position + 1;
        }
    }

    std::string m_text;
    std::vector<Entry> m_entries;
    std::vector<std::size_t> m_slots;
};

} // namespace

bool ItemExists(int index, const FeedDocument& a, const FeedDocument& b) {
    if (index < 0 || index >= a.itemCount()) {
        return false;
    }
    const std::string identity = a.itemIdentity(index);
    for (int i = 0; i < b.itemCount(); ++i) {
        if (b.itemIdentity(i) == identity) {
            return true;
        }
    }
    return false;
}

MergeResult MergeDownload(FeedDocument& download, FeedDocument& cache, const ExpiryPass& expiry,
                          MergeSource source) {
    const auto identityOf = [source](const FeedDocument& feed, int i) {
        return source == MergeSource::ServerItems ? "guid:" + feed.itemGuid(i) : feed.itemIdentity(i);
    };
    MergeResult result;
    const std::int16_t downloadCount = download.itemCount();

    IdentityIndex index(static_cast<std::size_t>(cache.itemCount()) +
                        static_cast<std::size_t>(downloadCount));
    for (int i = 0; i < cache.itemCount(); ++i) {
        index.Enter(identityOf(cache, i)).inCache = true;
    }

    // 3. Add new items. An item is new when the cache does not have it and the download has not
    // carried it further up already, so an identity that occurs twice in the download is added
    // once, as it first occurs. All new items go in front of the old ones in the download's own
    // order: a newest-first feed keeps its newest item on top.
    std::vector<int> newItems;
    for (int i = 0; i < downloadCount; ++i) {
        Occurrence& occurrence = index.Enter(identityOf(download, i));
        if (!occurrence.inCache && !occurrence.inDownload) {
            newItems.push_back(i);
        }
        occurrence.inDownload = true;
    }
    // A full cache lets its oldest items go to make room, last first.
    const int before = cache.itemCount();
    const int room = kFullDocument - before;
    std::vector<std::string> oldest;
    for (int i = before - 1;
         i >= 0 && static_cast<int>(oldest.size()) < static_cast<int>(newItems.size()) - room; --i) {
        oldest.push_back(identityOf(cache, i));
    }
    const int added = cache.takeItems(download, newItems);
    for (int i = 0; i < added; ++i) {
        result.added.push_back(identityOf(cache, i));
    }
    oldest.resize(static_cast<std::size_t>(std::max(0, added - room)));
    std::move(oldest.begin(), oldest.end(), std::back_inserter(result.removed));

    // 4. Expiry, once per subscription per run.
    result.expired = ExpireItems(cache, expiry);

    // 5. Purge: deleted items that left the feed are forgotten. Deleted items the feed still
    // carries stay, or the next update would take them for new ones. A server's items say
    // nothing of what left.
    if (source == MergeSource::ServerItems) {
        return result;
    }
    std::vector<int> purged;
    for (int i = 0; i < cache.itemCount(); ++i) {
        if (!cache.itemDeleted(i)) {
            continue;
        }
        std::string identity = identityOf(cache, i);
        const Occurrence* occurrence = index.Find(identity);
        if (occurrence == nullptr || !occurrence->inDownload) {
            purged.push_back(i);
            result.removed.push_back(std::move(identity));
        }
    }
    cache.removeItems(purged);
    return result;
}

std::vector<std::string> ExpireItems(FeedDocument& cache, const ExpiryPass& expiry) {
    std::vector<std::string> expired;
    if (!expiry.due || expiry.periodDays < 0) {
        return expired;
    }
    for (int i = 0; i < cache.itemCount(); ++i) {
        if (cache.itemDeleted(i)) {
            continue;
        }
        // A date that did not read counts from the load, so the item stays.
        const std::optional<LocalDateTime> downloaded = cache.itemDownloadTime(i);
        if (downloaded && CalendarDayBoundaries(*downloaded, expiry.today) > expiry.periodDays) {
            cache.deleteItem(i);
            expired.push_back(cache.itemIdentity(i));
        }
    }
    return expired;
}

} // namespace tamsik
