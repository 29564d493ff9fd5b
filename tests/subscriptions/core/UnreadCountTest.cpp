#include "subscriptions/core/UnreadCount.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedFixtures.h"
#include "subscriptions/core/SubscriptionFile.h"
#include "subscriptions/core/SubscriptionKeys.h"
#include "subscriptions/core/SubscriptionTables.h"

namespace tamsik {
namespace {

TEST(UnreadCount, CountsTheItemsNeitherReadNorDeleted) {
    FeedDocument feed;
    ASSERT_EQ(feed.load(test::FeedFixture("cache_read_and_deleted_marks.xml")), FeedLoad::Loaded);
    EXPECT_EQ(CountUnread(feed), 2);
    feed.setItemRead(0, true);
    EXPECT_EQ(CountUnread(feed), 1) << "a read mark";
    feed.setItemRead(1, false);
    EXPECT_EQ(CountUnread(feed), 2) << "an item marked unread again";
    feed.deleteItem(1);
    EXPECT_EQ(CountUnread(feed), 1) << "an unread item deleted";
    EXPECT_EQ(CountUnread(FeedDocument{}), 0) << "no document";
}

TEST(UnreadCount, MarkingEveryItemReadLeavesTheDeletedOnesAsTheyAre) {
    FeedDocument feed;
    ASSERT_EQ(feed.load(test::FeedFixture("cache_read_and_deleted_marks.xml")), FeedLoad::Loaded);
    EXPECT_EQ(MarkEveryItemRead(feed), 2);
    EXPECT_EQ(CountUnread(feed), 0);
    // Items 0 and 4 were unread, 1 read, 2 deleted unread, 3 read and deleted.
    const std::vector<bool> read{true, true, false, true, true};
    for (int i = 0; i < feed.itemCount(); ++i) {
        EXPECT_EQ(feed.itemRead(i), read[static_cast<std::size_t>(i)]) << "item " << i;
    }
    EXPECT_TRUE(feed.itemDeleted(2));
    EXPECT_EQ(MarkEveryItemRead(feed), 0) << "nothing left to mark";
}

TEST(UnreadCount, ShowsTheCountAfterTheNameOnlyWhileThereIsOne) {
    struct Case {
        const char* name;
        int unread;
        const char* caption;
    };
    for (const Case& row : std::vector<Case>{{"Journal", 0, "Journal"},
                                             {"Journal", 1, "Journal (1)"},
                                             {"Journal", 1234, "Journal (1234)"},
                                             {"Le « Monde » (2)", 5, "Le « Monde » (2) (5)"},
                                             {"", 3, " (3)"},
                                             {"Favoris", -1, "Favoris"}}) {
        EXPECT_EQ(UnreadCaption(row.name, row.unread), row.caption) << row.name << ' ' << row.unread;
    }
}

TEST(UnreadCount, AFolderCountsWhatItHoldsTogether) {
    struct Case {
        std::vector<int> counts;
        int sum;
    };
    for (const Case& row : std::vector<Case>{
             {{}, 0}, {{0, 0}, 0}, {{3}, 3}, {{3, 0, 4, 10}, 17}, {{2147483647, 1}, 2147483647}}) {
        EXPECT_EQ(SumUnread(row.counts), row.sum) << ::testing::PrintToString(row.counts);
    }
}

TEST(UnreadCount, ReadsOnlyDecimalDigitsAsACount) {
    struct Case {
        const char* text;
        std::optional<int> count;
    };
    for (const Case& row : std::vector<Case>{{"0", 0},
                                             {"7", 7},
                                             {"0012", 12},
                                             {"32767", 32767},
                                             {"", std::nullopt},
                                             {"-2", std::nullopt},
                                             {"+4", std::nullopt},
                                             {" 4", std::nullopt},
                                             {"4 ", std::nullopt},
                                             {"12a", std::nullopt},
                                             {"99999999999", std::nullopt}}) {
        EXPECT_EQ(ParseUnreadCount(row.text), row.count) << '"' << row.text << '"';
    }
    EXPECT_EQ(UnreadCountText(0), "0");
    EXPECT_EQ(UnreadCountText(305), "305");
}

TEST(UnreadCount, AFeedsXmlCountEntersTheTablesAndAMissingOrBadOneLeavesTheCountUnknown) {
    constexpr LocalDateTime kLoadMoment{2024, 3, 5, 14, 7, 9};
    const std::optional<SubscriptionFileContent> content =
        LoadSubscriptionFile(test::FeedFixture("feeds_unread_counts.xml"), kLoadMoment);
    ASSERT_TRUE(content.has_value());
    SubscriptionTables tables;
    SubscriptionKeys keys;
    EnterLoadedTree(*content, tables, keys);
    EXPECT_EQ(tables.unread.Keys(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(tables.unread.Get("1"), 3);
    EXPECT_EQ(tables.unread.Get("2"), 0);
    tables.Remove("1");
    EXPECT_FALSE(tables.unread.Contains("1")) << "a deleted subscription's count goes with it";
}

} // namespace
} // namespace tamsik
