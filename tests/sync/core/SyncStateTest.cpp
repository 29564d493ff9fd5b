/*
 * Checks what a synchronisation remembers between runs and what it makes of it. AgreeOnMark
 * settles a read mark from the value last agreed on, the local one and the server's. SaveSyncState
 * and LoadSyncState take a SyncState to a file and back for one account, using a fixture that
 * gives each test its own directory. SyncedItemsRss turns items from the server into RSS, which is
 * loaded through FeedDocument to see that nothing is lost.
 */
#include "sync/core/SyncState.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "sync/core/SyncedFeed.h"

namespace tamsik {
namespace {

// `agreed` is nullopt where both sides never settled on a mark. `expected` holds the mark to keep,
// then whether the server has to be told.
struct MarkRow {
    std::optional<bool> agreed;
    bool local;
    bool server;
    MarkAgreement expected;
};

class AReadMark : public ::testing::TestWithParam<MarkRow> {};

TEST_P(AReadMark, KeepsWhatTheUserChangedHereAndElseTakesTheServers) {
    EXPECT_EQ(AgreeOnMark(GetParam().agreed, GetParam().local, GetParam().server), GetParam().expected);
}

// In {false, true, false} the item was agreed unread and then read here, so it ends read and the
// server is told: {true, true}. In {false, true, true} both sides arrived at read on their own, so
// there is nothing to send.
INSTANTIATE_TEST_SUITE_P(Cases, AReadMark,
                         ::testing::Values(
                             // Unchanged here: the server's mark wins, whatever it is.
                             MarkRow{false, false, true, {true, false}},
                             MarkRow{true, true, false, {false, false}},
                             MarkRow{true, true, true, {true, false}},
                             // Changed here: kept, and the server told unless it agrees already.
                             MarkRow{false, true, false, {true, true}},
                             MarkRow{true, false, true, {false, true}},
                             MarkRow{false, true, true, {true, false}},
                             // Never agreed on: the server's.
                             MarkRow{std::nullopt, true, false, {false, false}},
                             MarkRow{std::nullopt, false, true, {true, false}}));

// No state file exists when a test begins: a test that wants one writes it.
class SyncStateFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The name of the running test is part of the path, so tests of this fixture do not meet
        // in one directory.
        m_dir =
            std::filesystem::temp_directory_path() /
            ("sync-state-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that broke off before TearDown may have left a file, which would be loaded as if
        // this test had written it.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path file() const { return m_dir / kSyncStateFileName; }

    std::filesystem::path m_dir;
};

TEST_F(SyncStateFile, ReadsBackWhatWasWritten) {
    SyncState state;
    state.account = SyncStateAccount("http://127.0.0.1:8080/api/greader.php", "tamsik");
    state.lastSyncSeconds = 1'700'000'000;
    // Microseconds, unlike the seconds above: the closing digits 123456 would be lost if the value
    // were rounded to seconds on its way through the file.
    state.newestItemMicroseconds = 1'699'999'990'123'456;
    // The second id is larger than a signed 64-bit number can hold, so it covers ids that need the
    // full unsigned range.
    state.agreedMarks = {{ItemId{1}, true}, {ItemId{0xfedcba9876543210}, false}};
    // The characters &, <, > and, below, the quotes need escaping in XML. The 0 shows that an
    // entry with that instant is kept and not taken for a missing one.
    state.newestReceived = {{"feed/12", 1'772'532'000'123'456}, {"feed/https://a.org/?x=1&y=<2>", 0}};
    state.labelsMadeHere = {"À lire & <plus>", "Tech \"neuf\""};
    ASSERT_TRUE(SaveSyncState(file(), state));
    EXPECT_EQ(LoadSyncState(file(), state.account), state);
}

// sync-state.xml as the program wrote it before it kept streams and labels, and entries it
// cannot use among the others.
TEST_F(SyncStateFile, ReadsAnOlderFileAndPassesOverWhatItCannotUse) {
    // The temporary stream closes at the end of the statement, so the file is complete when it is
    // loaded. One stream has a word for its instant, another has no id and a label has no name:
    // each is skipped alone, and the entries after it still count.
    std::ofstream(file()) << "<?xml version=\"1.0\"?>\n<syncstate account=\"http://a/api/greader.php t\" "
                             "lastsync=\"9\"><item id=\"0000000000000005\" read=\"1\"/>"
                             "<stream id=\"feed/1\" newest=\"hier\"/><stream newest=\"4\"/>"
                             "<stream id=\"feed/2\" newest=\"4\"/><label/><label name=\"Neuf\"/></syncstate>";
    const SyncState read = LoadSyncState(file(), "http://a/api/greader.php t");
    EXPECT_EQ(read.lastSyncSeconds, 9);
    // The file has no value for this, which reads as 0.
    EXPECT_EQ(read.newestItemMicroseconds, 0);
    EXPECT_EQ(read.agreedMarks, (std::map<ItemId, bool>{{ItemId{5}, true}}));
    EXPECT_EQ(read.newestReceived, (std::map<std::string, std::int64_t>{{"feed/2", 4}}));
    EXPECT_EQ(read.labelsMadeHere, std::set<std::string>{"Neuf"});
}

// Three ways to an empty state: no file, a file of another account, and a file that is not whole
// XML. The result still carries the account that was asked for.
TEST_F(SyncStateFile, OfAnotherAccountMissingOrBrokenStartsEmpty) {
    SyncState state;
    state.account = "http://a/api/greader.php tamsik";
    state.lastSyncSeconds = 12;
    state.agreedMarks = {{ItemId{5}, true}};
    SyncState empty;
    empty.account = "http://b/api/greader.php tamsik";
    EXPECT_EQ(LoadSyncState(file(), empty.account), empty);
    ASSERT_TRUE(SaveSyncState(file(), state));
    EXPECT_EQ(LoadSyncState(file(), empty.account), empty);
    // Opening the stream replaces the file saved above. The account matches this time, but the tag
    // is never closed, so the 3 in it must not reach the result.
    std::ofstream(file()) << "<syncstate account=\"http://b/api/greader.php tamsik\" lastsync=\"3\"";
    EXPECT_EQ(LoadSyncState(file(), empty.account), empty);
}

TEST(SyncedItems, LoadAsAFeedWhoseGuidsAreTheServersIdsAndWhoseDatesAreRfc822) {
    Subscription subscription{"feed/3", "Flux & co", "http://x/rss", "http://x/", {}};
    Item item;
    // The number has 13 hexadecimal digits; the guid expected below pads it with three zeros to
    // 16.
    item.id = ItemId{0x66412797673de};
    item.title = "Un <titre>";
    item.html = "<p>Texte</p>";
    item.url = "http://x/1";
    item.author = "Anne";
    // Seconds since 1970 in UTC, which the feed gives back as 10:00:00 +0000.
    item.published = 1'031'392'800;
    // Only the label is expected as the item's category; the read state does not take its place.
    item.categories = {"user/-/label/Tech", "user/-/state/com.google/read"};
    FeedDocument feed;
    ASSERT_EQ(feed.loadBytes(SyncedItemsRss(subscription, {item})), FeedLoad::Loaded);
    EXPECT_EQ(feed.title(), "Flux & co");
    // Asserted, so the test ends here if the item is missing and the checks below do not ask for
    // an item 0 that is not there.
    ASSERT_EQ(feed.itemCount(), 1);
    EXPECT_EQ(feed.itemGuid(0), "tag:google.com,2005:reader/item/00066412797673de");
    EXPECT_EQ(feed.itemTitle(0), "Un <titre>");
    EXPECT_EQ(feed.itemDescription(0), "<p>Texte</p>");
    EXPECT_EQ(feed.itemCategory(0), "Tech");
    EXPECT_EQ(feed.itemPubDate(0), "Sat, 07 Sep 2002 10:00:00 +0000");
}

} // namespace
} // namespace tamsik
