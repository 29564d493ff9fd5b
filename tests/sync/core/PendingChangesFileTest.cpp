/*
 * Checks the file that holds changes not yet sent to the sync server, by saving, loading and
 * parsing it in temporary directories. A queue with every kind of change is the shared sample: it
 * must come back equal, and pieces of its document make some of the broken files. The remaining
 * tests cover a missing file, unreadable ones, which are moved aside, and a save that runs out of
 * room.
 */
#include "sync/core/PendingChangesFile.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/core/FileSizeLimit.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

// A text that does not parse gives id 0 without failing the test, so texts added to the sample
// must be valid ids.
ItemId IdOf(const char* text) {
    return ParseItemId(text).value_or(ItemId{0});
}

// Every kind of change, with every optional field both given and left out, and texts with the
// characters XML must escape.
PendingChanges EveryKind() {
    // The two subscriptions with no title and with an empty one must stay distinct, so the file
    // has to tell an absent value from "". The title with a tab and a newline matters because an
    // XML attribute keeps these only when they are written as character references; raw ones are
    // read back as spaces.
    std::deque<PendingChange> changes{
        ItemsMarked{true,
                    {IdOf("1798880370258782"), IdOf("tag:google.com,2005:reader/item/00066412797673de"),
                     IdOf("-1"), ItemId{0}}},
        ItemsMarked{false, {IdOf("tag:google.com,2005:reader/item/ffffffffffffffff")}},
        StreamMarkedRead{"feed/12", 1772532000123456},
        StreamMarkedRead{"user/-/label/Actu & vous", std::nullopt},
        FeedSubscribed{"https://example.org/flux?a=1&b=<2>", "Été « chaud » & <froid> \"cité\" l'été",
                       "À lire & <plus>"},
        FeedSubscribed{"https://example.org/sans-titre", std::nullopt, std::nullopt},
        FeedSubscribed{"https://example.org/vide", "", ""},
        StreamUnsubscribed{"feed/https://example.org/flux?a=1&b=2"},
        SubscriptionChange{"feed/13",
                           "Deux\tlignes\net \"guillemets\"",
                           {"user/-/label/Arrivée & co", "user/-/label/<b>"},
                           {"user/-/label/Départ"}},
        SubscriptionChange{"feed/14", std::nullopt, {}, {"user/-/label/Ancien"}},
        LabelRenamed{"Ancien nom", "Nouveau nom, été & co = 1/2 <x> \"y\""},
        LabelDeleted{"Supprimé & <parti> \"loin\""},
        LabelDeleted{""},
    };
    return PendingChanges(std::move(changes));
}

TEST(PendingChangesFile, ReadsBackEveryKindOfChangeInItsOrder) {
    test::TemporaryDirectory dir;
    const std::filesystem::path file = dir / std::string(kPendingChangesFileName);
    ASSERT_TRUE(SavePendingChanges(file, EveryKind()));
    const LoadedPendingChanges loaded = LoadPendingChanges(file);
    EXPECT_EQ(loaded.problem, "");
    // EveryKind builds an equal queue at each call, so the sample need not be kept. The order is
    // part of the comparison.
    EXPECT_EQ(loaded.changes, EveryKind());
    // Exactly 0600: the owner reads and writes, and nobody else does either. The mask with
    // perms::all leaves special bits such as set-gid out of the comparison.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(PendingChangesFile, AnEmptyQueueIsWrittenAndReadBackEmpty) {
    test::TemporaryDirectory dir;
    const std::filesystem::path file = dir / std::string(kPendingChangesFileName);
    ASSERT_TRUE(SavePendingChanges(file, EveryKind()));
    // Saved over a full queue, so that changes left from the earlier file would show. An empty
    // queue is still a file, not a deleted one.
    ASSERT_TRUE(SavePendingChanges(file, PendingChanges()));
    const LoadedPendingChanges loaded = LoadPendingChanges(file);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_TRUE(loaded.changes.empty());
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A missing file is no problem to report: unlike a broken one, it gives neither a message nor a
// name kept aside.
TEST(PendingChangesFile, AMissingFileIsAnEmptyQueueAndIsNotCreated) {
    test::TemporaryDirectory dir;
    const std::filesystem::path file = dir / std::string(kPendingChangesFileName);
    const LoadedPendingChanges loaded = LoadPendingChanges(file);
    EXPECT_TRUE(loaded.changes.empty());
    EXPECT_EQ(loaded.problem, "");
    EXPECT_TRUE(loaded.keptAside.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(PendingChangesFile, ReadsItemIdsWrittenInEitherForm) {
    // The XML comment and the blanks between elements are skipped here, whereas other text in the
    // same place makes the file broken, as the "du texte" row shows.
    const std::optional<PendingChanges> read = ParsePendingChanges(
        "<?xml version=\"1.0\"?>\n<pendingChanges version=\"1\">\n <!-- à la main -->\n <markUnread>"
        "<item id=\"1798880370258782\"/><item id=\"tag:google.com,2005:reader/item/00066412797673de\"/>"
        "</markUnread>\n</pendingChanges>\n");
    ASSERT_TRUE(read);
    // The digits of the long form are the hexadecimal number itself, hence the 0x literal; false
    // stands for the markUnread element.
    EXPECT_EQ(read->changes(), (std::deque<PendingChange>{ItemsMarked{
                                   false, {ItemId{1798880370258782}, ItemId{0x00066412797673de}}}}));
}

struct BrokenRow {
    const char* name;
    std::string bytes;
};

void PrintTo(const BrokenRow& row, std::ostream* out) {
    *out << row.name;
}

class ABrokenQueueFile : public ::testing::TestWithParam<BrokenRow> {};

// Loading changes the disk: the file is moved, so its bytes must be found under the new name and
// nothing under the old one.
TEST_P(ABrokenQueueFile, IsKeptAsideUnderANameTheMessageGivesAndTheQueueStartsEmpty) {
    test::TemporaryDirectory dir;
    const std::filesystem::path file = dir / std::string(kPendingChangesFileName);
    ASSERT_TRUE(WriteWholeFile(file, GetParam().bytes));
    const LoadedPendingChanges loaded = LoadPendingChanges(file);
    EXPECT_TRUE(loaded.changes.empty());
    EXPECT_EQ(loaded.keptAside, dir / "sync-queue.xml.broken");
    // The whole message is compared, so a change to its wording must be made here too.
    EXPECT_EQ(loaded.problem,
              "La file des modifications à envoyer au serveur de synchronisation (sync-queue.xml) est "
              "illisible ; elle a été mise de côté sous le nom sync-queue.xml.broken et ces modifications "
              "ne seront pas envoyées.");
    EXPECT_EQ(ReadWholeFile(loaded.keptAside), GetParam().bytes);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Built once, before main runs, from the valid sample; the rows below cut it at different places.
const std::string kWhole = PendingChangesDocument(EveryKind());
const std::string kHead = "<?xml version=\"1.0\"?><pendingChanges version=\"1\">";
const std::string kTail = "</pendingChanges>";

// One bad entry makes the whole file broken; no row keeps the changes that could be read. The cut
// before the last "</" leaves every change complete and lacks just the end tag, yet it is refused.
// "renameLabel" has no "to", and "deleteLabel" has an attribute of another name: a missing
// attribute is an error, while the sample's empty label is accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, ABrokenQueueFile,
    ::testing::Values(
        BrokenRow{"empty", ""}, BrokenRow{"not XML", "file d'attente"},
        BrokenRow{"cut in the middle", kWhole.substr(0, kWhole.size() / 2)},
        BrokenRow{"cut before its end tag", kWhole.substr(0, kWhole.rfind("</"))},
        BrokenRow{"another document", "<?xml version=\"1.0\"?><params/>"},
        BrokenRow{"another version", "<?xml version=\"1.0\"?><pendingChanges version=\"2\"/>"},
        BrokenRow{"no version", "<?xml version=\"1.0\"?><pendingChanges/>"},
        BrokenRow{"an unknown change", kHead + "<star stream=\"feed/1\"/>" + kTail},
        BrokenRow{"a change without its stream", kHead + "<unsubscribe/>" + kTail},
        BrokenRow{"a subscription without its address", kHead + "<subscribe title=\"T\"/>" + kTail},
        BrokenRow{"a label renamed to nothing", kHead + "<renameLabel from=\"A\"/>" + kTail},
        BrokenRow{"a label deleted without its name", kHead + "<deleteLabel label=\"A\"/>" + kTail},
        BrokenRow{"an item id that is none", kHead + "<markRead><item id=\"12x\"/></markRead>" + kTail},
        BrokenRow{"an item without id", kHead + "<markRead><item/></markRead>" + kTail},
        BrokenRow{"a mark of no item", kHead + "<markRead/>" + kTail},
        BrokenRow{"an instant that is no number",
                  kHead + "<markAllAsRead stream=\"feed/1\" upTo=\"hier\"/>" + kTail},
        BrokenRow{"text between the changes", kHead + "du texte" + kTail},
        BrokenRow{"an unknown label change",
                  kHead + "<editSubscription stream=\"feed/1\"><label/></editSubscription>" + kTail}));

TEST(PendingChangesFile, ASecondBrokenFileIsKeptAsideBesideTheFirst) {
    test::TemporaryDirectory dir;
    const std::filesystem::path file = dir / std::string(kPendingChangesFileName);
    ASSERT_TRUE(WriteWholeFile(file, "premier"));
    // This load is what moves the first file away, and so frees its path for the second.
    ASSERT_EQ(LoadPendingChanges(file).keptAside, dir / "sync-queue.xml.broken");
    ASSERT_TRUE(WriteWholeFile(file, "second"));
    const LoadedPendingChanges second = LoadPendingChanges(file);
    EXPECT_EQ(second.keptAside, dir / "sync-queue.xml.broken-2");
    // The space after the name makes sure that it ends there, so a longer number would not match.
    EXPECT_NE(second.problem.find("sous le nom sync-queue.xml.broken-2 "), std::string::npos)
        << second.problem;
    EXPECT_EQ(ReadWholeFile(dir / "sync-queue.xml.broken"), "premier");
    EXPECT_EQ(ReadWholeFile(dir / "sync-queue.xml.broken-2"), "second");
}

TEST(PendingChangesFile, ASaveThatFailsLeavesTheOldQueueWhole) {
    test::TemporaryDirectory dir;
    const std::filesystem::path file = dir / std::string(kPendingChangesFileName);
    PendingChanges old;
    old.append(StreamUnsubscribed{"feed/1"});
    ASSERT_TRUE(SavePendingChanges(file, old));
    const std::optional<std::string> oldBytes = ReadWholeFile(file);
    // Needed before the comparison below: two files that cannot be read would both give an empty
    // optional and compare equal.
    ASSERT_TRUE(oldBytes);
    PendingChanges longer = EveryKind();
    // Makes the new document far longer than the old one, so that half its size still leaves room
    // for a good part of the write.
    for (std::uint64_t id = 1; id <= 2000; ++id) {
        longer.append(ItemsMarked{true, {ItemId{id}}});
    }
    std::string error;
    {
        // Half of the document's size lets the save begin and fail on the way. The block ends the
        // limit's life before the checks that follow.
        test::FileSizeLimit limit(PendingChangesDocument(longer).size() / 2);
        // Without a limit in force the save would succeed, and its result would say nothing about
        // failures.
        ASSERT_TRUE(limit.engaged());
        EXPECT_FALSE(SavePendingChanges(file, longer, &error));
    }
    EXPECT_FALSE(error.empty());
    // Compared byte for byte, then loaded: the failed save must not have cut or replaced the old
    // file.
    EXPECT_EQ(ReadWholeFile(file), oldBytes);
    EXPECT_EQ(LoadPendingChanges(file).changes, old);
}

} // namespace
} // namespace tamsik
