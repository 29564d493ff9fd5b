/*
 * Pins down how a new change is folded into the queue of changes waiting to go to the server. Each
 * MergeRow gives a queue, how many changes at its front are being sent, the change appended and
 * the queue expected afterwards, and AppendingAChange runs the rows through one comparison. The
 * rows show read and unread marks merging, splitting and superseding each other, stream marks
 * combining per stream, and other kinds simply going to the end. A last test empties a queue
 * through front and popFront to show its order.
 */
#include "sync/core/PendingChanges.h"

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

// Keeps the order and the repeats of the values, which the row with ids 1, 2, 1 needs.
std::vector<ItemId> Ids(std::initializer_list<std::uint64_t> values) {
    std::vector<ItemId> ids;
    for (const std::uint64_t value : values) {
        ids.push_back(ItemId{value});
    }
    return ids;
}

// The ids first, first + 1, ... count of them.
std::vector<ItemId> IdRange(std::uint64_t first, std::size_t count) {
    std::vector<ItemId> ids;
    // IdRange(251, 250) ends at 500, so the range that follows it starts at 501 and shares no id
    // with it.
    for (std::size_t n = 0; n < count; ++n) {
        ids.push_back(ItemId{first + n});
    }
    return ids;
}

// `first` is a copy, so extending it leaves the caller's list alone.
std::vector<ItemId> Joined(std::vector<ItemId> first, const std::vector<ItemId>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Read and Unread differ only in the flag that ItemsMarked starts with, true meaning read.
ItemsMarked Read(std::vector<ItemId> ids) {
    return {true, std::move(ids)};
}
ItemsMarked Unread(std::vector<ItemId> ids) {
    return {false, std::move(ids)};
}

// Changes that are not marks: the rows use them to show what merging leaves in place and what
// keeps marks on either side apart.
const PendingChange kSubscribe = FeedSubscribed{"https://example.org/feed", "Exemple", "Actu"};
const PendingChange kUnsubscribe = StreamUnsubscribed{"feed/12"};
const PendingChange kRename = LabelRenamed{"Actu", "Nouvelles"};
const PendingChange kEdit = SubscriptionChange{"feed/12", "Titre", {"user/-/label/B"}, {"user/-/label/A"}};

// One case: `before`, whose first `inFlight` changes are already being sent, must become `after`
// once `appended` is added.
struct MergeRow {
    const char* name;
    std::deque<PendingChange> before;
    // Counted from the front: 1 with two changes queued leaves only the second open to merging.
    std::size_t inFlight;
    PendingChange appended;
    std::deque<PendingChange> after;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MergeRow. A failing row is then shown by its name instead of a dump of its bytes.
void PrintTo(const MergeRow& row, std::ostream* out) {
    *out << row.name;
}

class AppendingAChange : public ::testing::TestWithParam<MergeRow> {};

TEST_P(AppendingAChange, MergesOnlyWhereTheServerEndsInTheSameState) {
    PendingChanges changes{GetParam().before};
    // The count goes in with each append, so the caller has to know at that moment how much of the
    // front is being sent.
    changes.append(GetParam().appended, GetParam().inFlight);
    // The whole queue is compared, which also catches an item that was added to the last mark but
    // left behind in an earlier one.
    EXPECT_EQ(changes.changes(), GetParam().after);
}

// A mark holds at most 250 items. With 249 waiting and 1000, 1001 and 1002 arriving, 1000 fills
// the first mark and the other two start a second; 501 new ids become marks of 250, 250 and 1. A
// change in flight counts as gone: behind a Read of 1 being sent, appending 3 and 1 to a waiting
// Read of 2 gives 2, 3, 1, with item 1 sent again. An earlier mark that loses its last item leaves
// the queue.
INSTANTIATE_TEST_SUITE_P(
    Rows, AppendingAChange,
    ::testing::Values(
        MergeRow{"into an empty queue", {}, 0, Read(Ids({1})), {Read(Ids({1}))}},
        MergeRow{"a mark without items is no change", {kRename}, 0, Read({}), {kRename}},
        MergeRow{"an item twice in one mark goes once", {}, 0, Read(Ids({1, 2, 1})), {Read(Ids({1, 2}))}},
        MergeRow{"consecutive read marks go in one request",
                 {Read(Ids({1, 2}))},
                 0,
                 Read(Ids({3})),
                 {Read(Ids({1, 2, 3}))}},
        MergeRow{"read then unread of the same item keeps the last",
                 {Read(Ids({1}))},
                 0,
                 Unread(Ids({1})),
                 {Unread(Ids({1}))}},
        MergeRow{"read then unread of one of several keeps the others read",
                 {Read(Ids({1, 2}))},
                 0,
                 Unread(Ids({2})),
                 {Read(Ids({1})), Unread(Ids({2}))}},
        MergeRow{"marked again the same way it moves to the last mark",
                 {Read(Ids({1, 2})), Unread(Ids({3}))},
                 0,
                 Read(Ids({1})),
                 {Read(Ids({2})), Unread(Ids({3})), Read(Ids({1}))}},
        MergeRow{"an earlier mark is superseded across other kinds",
                 {Unread(Ids({1})), StreamMarkedRead{"feed/12", std::nullopt}},
                 0,
                 Read(Ids({1})),
                 {StreamMarkedRead{"feed/12", std::nullopt}, Read(Ids({1}))}},
        MergeRow{"marks on either side of another kind stay apart",
                 {Read(Ids({1})), kSubscribe},
                 0,
                 Read(Ids({2})),
                 {Read(Ids({1})), kSubscribe, Read(Ids({2}))}},
        MergeRow{"the mark being sent is neither merged into nor emptied",
                 {Read(Ids({1}))},
                 1,
                 Unread(Ids({1})),
                 {Read(Ids({1})), Unread(Ids({1}))}},
        MergeRow{"the mark being sent takes no more items",
                 {Read(Ids({1}))},
                 1,
                 Read(Ids({2})),
                 {Read(Ids({1})), Read(Ids({2}))}},
        MergeRow{"behind the one being sent, merging goes on",
                 {Read(Ids({1})), Read(Ids({2}))},
                 1,
                 Read(Ids({3, 1})),
                 {Read(Ids({1})), Read(Ids({2, 3, 1}))}},
        MergeRow{"a full mark takes no more items",
                 {Read(IdRange(1, 250))},
                 0,
                 Read(Ids({1000})),
                 {Read(IdRange(1, 250)), Read(Ids({1000}))}},
        MergeRow{"a mark fills the last one up to the limit and goes on in another",
                 {Read(IdRange(1, 249))},
                 0,
                 Read(IdRange(1000, 3)),
                 {Read(Joined(IdRange(1, 249), Ids({1000}))), Read(IdRange(1001, 2))}},
        MergeRow{"a long mark is split into requests of the limit",
                 {},
                 0,
                 Unread(IdRange(1, 501)),
                 {Unread(IdRange(1, 250)), Unread(IdRange(251, 250)), Unread(IdRange(501, 1))}},
        MergeRow{"a stream marked read twice keeps the later instant",
                 {StreamMarkedRead{"feed/12", 100}},
                 0,
                 StreamMarkedRead{"feed/12", 50},
                 {StreamMarkedRead{"feed/12", 100}}},
        MergeRow{"a stream marked read up to an instant then all is all",
                 {StreamMarkedRead{"feed/12", 100}},
                 0,
                 StreamMarkedRead{"feed/12", std::nullopt},
                 {StreamMarkedRead{"feed/12", std::nullopt}}},
        MergeRow{"two streams marked read stay apart",
                 {StreamMarkedRead{"feed/12", 100}},
                 0,
                 StreamMarkedRead{"feed/13", 100},
                 {StreamMarkedRead{"feed/12", 100}, StreamMarkedRead{"feed/13", 100}}},
        MergeRow{"the stream being marked read now is left as it was",
                 {StreamMarkedRead{"feed/12", 100}},
                 1,
                 StreamMarkedRead{"feed/12", 200},
                 {StreamMarkedRead{"feed/12", 100}, StreamMarkedRead{"feed/12", 200}}},
        MergeRow{"other kinds keep their order, also when equal",
                 {kSubscribe, kEdit, kRename},
                 0,
                 kSubscribe,
                 {kSubscribe, kEdit, kRename, kSubscribe}},
        MergeRow{"an unsubscription goes behind the marks",
                 {Read(Ids({1}))},
                 0,
                 kUnsubscribe,
                 {Read(Ids({1})), kUnsubscribe}}));

// The three changes are of different kinds, so none merges with its neighbour and three come out.
TEST(PendingChanges, GiveTheirChangesBackFirstInFirstOut) {
    PendingChanges changes;
    changes.append(kSubscribe);
    changes.append(Read(Ids({1})));
    changes.append(kRename);
    std::vector<PendingChange> popped;
    while (!changes.empty()) {
        // The copy is taken before popFront removes the change from the queue.
        popped.push_back(changes.front());
        changes.popFront();
    }
    EXPECT_EQ(popped, (std::vector<PendingChange>{kSubscribe, Read(Ids({1})), kRename}));
}

} // namespace
} // namespace tamsik
