#pragma once

#include <cstddef>
#include <deque>

#include "sync/core/PendingChange.h"

namespace tamsik {

// The changes still to send to the feed server, first in first out. Appending merges a change
// into those before it where the server ends up in the same state either way:
//
// 1. An item marked read or unread is taken out of every earlier mark still waiting: the last
//    mark of an item decides its state, whatever else was sent between them (a stream marked
//    read only ever marks read, and the last mark comes after it). A mark left with no item goes.
// 2. Marks of the same kind that follow each other go in one request of up to kMaxIdsPerRequest
//    items; past that, and for a longer mark, the items go in several.
// 3. A stream marked read right after the same stream was marked read keeps the later instant
//    (or all of its items when either asked for all).
//
// Any other change is appended as it is: the order of changes of different kinds is kept.
//
// The first `inFlight` changes are being sent: appending never merges into them nor takes
// anything out of them, so that the change that is popped after the server's answer is the one
// that was sent.
class PendingChanges {
public:
    // How many items one mark sends at most: servers limit the form's size.
    static constexpr std::size_t kMaxIdsPerRequest = 250;

    PendingChanges() = default;
    explicit PendingChanges(std::deque<PendingChange> changes)
        : m_changes(std::move(changes)) {}

    void append(PendingChange change, std::size_t inFlight = 0);
    // Only when not `empty()`.
    const PendingChange& front() const { return m_changes.front(); }
    // After the server took the front change, or refused it for good.
    void popFront() { m_changes.pop_front(); }

    bool empty() const { return m_changes.empty(); }
    std::size_t size() const { return m_changes.size(); }
    const std::deque<PendingChange>& changes() const { return m_changes; }

    bool operator==(const PendingChanges&) const = default;

private:
    void appendMarks(ItemsMarked marks, std::size_t inFlight);

    std::deque<PendingChange> m_changes;
};

} // namespace tamsik
