/*
 * Adds changes to the queue while keeping what waits behind the in-flight ones short. Item marks
 * are handed to appendMarks, which first removes outdated marks and then fills the last request
 * before opening new ones. A stream marked read may only move the instant of the entry at the
 * back, and any other change is pushed as it came. Both paths leave the first `inFlight` entries
 * untouched, so the caller must pass the number being sent at that moment.
 */
#include "sync/core/PendingChanges.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace tamsik {

void PendingChanges::append(PendingChange change, std::size_t inFlight) {
    if (auto* marks = std::get_if<ItemsMarked>(&change)) {
        appendMarks(std::move(*marks), inFlight);
        return;
    }
    // With one change queued and one in flight, back() is the change being sent, so the new one
    // gets its own entry. The size test also keeps back() from being called on an empty queue.
    if (const auto* marked = std::get_if<StreamMarkedRead>(&change);
        marked != nullptr && m_changes.size() > inFlight) {
        auto* last = std::get_if<StreamMarkedRead>(&m_changes.back());
        if (last != nullptr && last->streamId == marked->streamId) {
            // 3. Up to the later instant, or all when either asked for all.
            if (!last->upToMicroseconds || !marked->upToMicroseconds) {
                last->upToMicroseconds.reset();
            } else {
                last->upToMicroseconds = std::max(*last->upToMicroseconds, *marked->upToMicroseconds);
            }
            return;
        }
    }
    m_changes.push_back(std::move(change));
}

void PendingChanges::appendMarks(ItemsMarked marks, std::size_t inFlight) {
    std::set<ItemId> marked;
    std::vector<ItemId> ids;
    for (const ItemId id : marks.ids) {
        // Repeated ids keep their first position; the set is used again below to search the
        // earlier marks.
        if (marked.insert(id).second) {
            ids.push_back(id);
        }
    }
    if (ids.empty()) {
        return;
    }

    // 1. The earlier marks of these items no longer count.
    const auto firstOpen =
        m_changes.begin() + static_cast<std::ptrdiff_t>(std::min(inFlight, m_changes.size()));
    for (auto change = firstOpen; change != m_changes.end();) {
        auto* earlier = std::get_if<ItemsMarked>(&*change);
        if (earlier == nullptr) {
            ++change;
            continue;
        }
        std::erase_if(earlier->ids, [&](ItemId id) { return marked.contains(id); });
        // Erasing from a deque invalidates its iterators, so the loop goes on from the one erase
        // returns and asks for end() again on each pass.
        change = earlier->ids.empty() ? m_changes.erase(change) : std::next(change);
    }

    // 2. Into the last mark when it is of the same kind, as far as it has room; the rest in new
    // requests of at most kMaxIdsPerRequest items.
    auto next = ids.begin();
    // Tested afresh because the step above may have removed the last entry. With 240 ids in the
    // last mark and 300 new ones, 10 fill it up, then 250 and 40 go into two new requests.
    if (m_changes.size() > inFlight) {
        auto* last = std::get_if<ItemsMarked>(&m_changes.back());
        if (last != nullptr && last->read == marks.read && last->ids.size() < kMaxIdsPerRequest) {
            const std::size_t room = kMaxIdsPerRequest - last->ids.size();
            const auto end = next + static_cast<std::ptrdiff_t>(std::min(room, ids.size()));
            last->ids.insert(last->ids.end(), next, end);
            next = end;
        }
    }
    while (next != ids.end()) {
        const std::size_t left = static_cast<std::size_t>(ids.end() - next);
        const auto end = next + static_cast<std::ptrdiff_t>(std::min(left, kMaxIdsPerRequest));
        m_changes.push_back(ItemsMarked{marks.read, std::vector<ItemId>(next, end)});
        next = end;
    }
}

} // namespace tamsik
