/*
 * Checks how MergeDownload brings a freshly loaded feed into the cached one: new items go in
 * front, old ones are hidden when an expiry pass is due, and deleted items that left the feed are
 * removed. The tests load a cache and a download, merge them, and compare both the returned lists
 * of identities and the cache that was changed in place. ExpireItems and ItemExists are also
 * tested by themselves. Fixtures are copied into a temporary directory before loading, and most
 * merges use kNotDue, so that expiry plays a part only where a test asks for it.
 */
#include "subscriptions/core/FeedMerge.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedFixtures.h"
#include "support/core/ScopedTimeZone.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"
#include "support/core/modTimeZone.h"

namespace tamsik {
namespace {

using Texts = std::vector<std::string>;

// The first update of a run, just after midnight: the dates in merge_cache_download_dates.xml
// lie on either side of the midnights before it.
constexpr LocalDateTime kJustAfterMidnight{2024, 3, 10, 0, 0, 30};

// A due pass with a fixed today, so the expected ages do not depend on the day the tests are run.
ExpiryPass Expiry(std::int16_t periodDays) {
    return {.due = true, .periodDays = periodDays, .today = kJustAfterMidnight};
}

// A default pass, which the tests expect to expire nothing, whatever the dates in the cache are.
const ExpiryPass kNotDue{};

// Goes by itemCount(), which includes items marked as deleted. A hidden item therefore still
// appears here and vanishes only once it is really removed.
Texts Titles(const FeedDocument& feed) {
    Texts titles;
    for (int i = 0; i < feed.itemCount(); ++i) {
        titles.push_back(feed.itemTitle(i));
    }
    return titles;
}

// Merge results name items by identity, which is the title behind a "title:" prefix for titled
// items: "Cinq" becomes "title:Cinq". Items known by other means carry "guid:" or "description:"
// and are written out in the tests.
Texts TitleIdentities(const Texts& titles) {
    Texts identities;
    for (const std::string& title : titles) {
        identities.push_back("title:" + title);
    }
    return identities;
}

// Takes its argument by value, so the caller's list keeps its order. Used on both sides of a
// comparison where only the content matters.
Texts Sorted(Texts texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// GoogleTest creates a new object for each test, so each starts with an empty directory of its
// own.
class MergeOfADownload : public ::testing::Test {
protected:
    // A copy of the fixture, so that a save leaves the original alone.
    void Load(FeedDocument& feed, const std::string& fixture) {
        // Overwriting is needed because several tests load the same fixture once per row into the
        // same directory. Without it the second copy would throw.
        std::filesystem::copy_file(test::FeedFixture(fixture), dir / fixture,
                                   std::filesystem::copy_options::overwrite_existing);
        // ASSERT requires a function that returns void, so the document is filled through a
        // reference. A failure leaves only this helper: the calling test is marked as failed but
        // carries on.
        ASSERT_EQ(feed.load(dir / fixture), FeedLoad::Loaded) << fixture;
    }

    test::TemporaryDirectory dir;
};

// Titled items are recognised by title and not by link. In the retitled row "Trois (corrigé)" has
// the same link as "Trois", yet it is added and the old item stays beside it. A title that occurs
// twice in the download is added once, with the link of its first occurrence, 4a.
TEST_F(MergeOfADownload, AddsWhatTheCacheLacksOnceAsItFirstOccursAndCountsARetitledItemAsNew) {
    struct Row {
        const char* download;
        Texts added;
        // "title link" of every item of the cache afterwards
        Texts cache;
    };
    const Row rows[] = {
        {"merge_download_unchanged.xml",
         {},
         {"Trois http://journal.example/3", "Deux http://journal.example/2", "Un http://journal.example/1"}},
        {"merge_download_repeated_title.xml",
         {"Quatre"},
         {"Quatre http://journal.example/4a", "Trois http://journal.example/3",
          "Deux http://journal.example/2", "Un http://journal.example/1"}},
        {"merge_download_retitled.xml",
         {"Trois (corrigé)"},
         {"Trois (corrigé) http://journal.example/3", "Trois http://journal.example/3",
          "Deux http://journal.example/2", "Un http://journal.example/1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.download);
        // Loaded anew for each row, because the merge changes the cache in place and the next row
        // would otherwise start from the result of this one.
        FeedDocument cache;
        Load(cache, "merge_cache_un_deux_trois.xml");
        FeedDocument download;
        Load(download, row.download);

        const MergeResult result = MergeDownload(download, cache, kNotDue);
        EXPECT_EQ(result.added, TitleIdentities(row.added));
        EXPECT_EQ(result.addedCount(), static_cast<std::int16_t>(row.added.size()));
        EXPECT_TRUE(result.expired.empty());
        EXPECT_TRUE(result.removed.empty());
        Texts entries;
        for (int i = 0; i < cache.itemCount(); ++i) {
            // The link is included because the title alone would not show which of two items with
            // the same title was taken.
            entries.push_back(cache.itemTitle(i) + " " + cache.itemLink(i));
        }
        EXPECT_EQ(entries, row.cache);
    }
}

TEST_F(MergeOfADownload, PutsTheNewItemsInFrontInTheDownloadsOrderSoTheSelectedRowMovesDownByTheirCount) {
    FeedDocument cache;
    Load(cache, "merge_cache_un_deux_trois.xml");
    FeedDocument download;
    Load(download, "merge_download_newest_first.xml");
    // Row 1 is "Deux" before the merge. Two items go in front, so it is found at 1 + 2 = 3
    // afterwards.
    const int selectedRow = 1;
    const std::string selected = cache.itemTitle(selectedRow);

    const MergeResult result = MergeDownload(download, cache, kNotDue);
    EXPECT_EQ(result.added, TitleIdentities({"Cinq", "Quatre"}));
    EXPECT_EQ(Titles(cache), (Texts{"Cinq", "Quatre", "Trois", "Deux", "Un"}))
        << "the newest item of a newest-first feed stays on top; one that left the feed stays too";
    // This is the rule a list view can depend on: adding the count of new items to a selected row
    // keeps the same item selected. It holds only while all new items go in front of the old ones.
    EXPECT_EQ(cache.itemTitle(selectedRow + result.addedCount()), selected);

    // Saving and loading again shows that the new order is written to the file and not only held
    // in memory.
    ASSERT_TRUE(cache.save());
    FeedDocument reloaded;
    ASSERT_EQ(reloaded.load(cache.path()), FeedLoad::Loaded);
    EXPECT_EQ(Titles(reloaded), Titles(cache));
}

// The guid comes before the description: an item with a known guid is the same item even if its
// text changed, and an unknown guid makes a new item even if its text is already in the cache. The
// new items stand at 0 and 1, in the order of the result list.
TEST_F(MergeOfADownload, KnowsUntitledItemsByTheirGuidLinkOrDescription) {
    FeedDocument cache;
    Load(cache, "merge_cache_untitled.xml");
    FeedDocument download;
    Load(download, "merge_download_untitled.xml");

    const MergeResult result = MergeDownload(download, cache, kNotDue);
    EXPECT_EQ(result.added, (Texts{"guid:tag:carnet.example,2024:2", "description:Un autre texte"}))
        << "a guid names the item even when its text changed or another item's text is the same";
    EXPECT_EQ(cache.itemCount(), 5);
    EXPECT_EQ(cache.itemGuid(0), "tag:carnet.example,2024:2");
    EXPECT_EQ(cache.itemDescription(1), "Un autre texte");
}

// Two conditions have to meet before an item is removed: it is marked as deleted and it is missing
// from the download. "Effacé, encore publié" fails the second and "Gardé, retiré" the first, so
// both stay. The neighbours A and B make sure that removing one item does not skip the next.
TEST_F(MergeOfADownload, ForgetsDeletedItemsThatLeftTheFeedOneAloneOrSeveralInARow) {
    FeedDocument cache;
    Load(cache, "merge_cache_deleted_marks.xml");
    FeedDocument download;
    Load(download, "merge_download_after_deletions.xml");

    const MergeResult result = MergeDownload(download, cache, kNotDue);
    EXPECT_EQ(result.added, TitleIdentities({"Nouveau"}));
    EXPECT_EQ(Sorted(result.removed),
              Sorted(TitleIdentities({"Effacé, retiré seul", "Effacé, retiré A", "Effacé, retiré B"})));
    EXPECT_EQ(Titles(cache), (Texts{"Nouveau", "Effacé, encore publié", "Gardé, retiré"}));
    EXPECT_TRUE(cache.itemDeleted(1)) << "still in the feed: kept hidden, so it does not come back as new";
    EXPECT_FALSE(cache.itemDeleted(2));

    // The next update of the same feed finds nothing new and nothing to forget.
    const MergeResult again = MergeDownload(download, cache, kNotDue);
    EXPECT_TRUE(again.added.empty());
    EXPECT_TRUE(again.removed.empty());
}

// An item is hidden when its age in calendar days is greater than the period. With period 7 the
// item of eight days ago goes and the one of seven days stays; with period 1 both go and
// yesterday's stays. A negative period turns expiry off, down to the smallest 16-bit value.
TEST_F(MergeOfADownload, HidesItemsOlderThanTheCachePeriodInCalendarDaysOnlyWhenThePassIsDue) {
    struct Row {
        ExpiryPass expiry;
        Texts expired;
    };
    const Row rows[] = {
        {Expiry(7), {"Il y a huit jours"}},
        {Expiry(1), {"Il y a sept jours", "Il y a huit jours"}},
        // Yesterday at 23:59:59 is a day ago, 31 seconds before this update.
        {Expiry(0), {"Hier soir", "Il y a sept jours", "Il y a huit jours"}},
        {Expiry(-1), {}},
        {Expiry(-7), {}},
        {Expiry(-32768), {}},
        // The second update of a run, even after another midnight.
        {kNotDue, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "period " << row.expiry.periodDays << (row.expiry.due ? "" : ", not due"));
        FeedDocument cache;
        Load(cache, "merge_cache_download_dates.xml");
        const Texts before = Titles(cache);

        // Only items hidden by this call are reported. "Déjà effacé" was marked before, so it is
        // absent here and has to be added to the expected hidden titles below.
        EXPECT_EQ(ExpireItems(cache, row.expiry), TitleIdentities(row.expired));
        EXPECT_EQ(Titles(cache), before) << "hidden, not removed";
        Texts hidden;
        for (int i = 0; i < cache.itemCount(); ++i) {
            if (cache.itemDeleted(i)) {
                hidden.push_back(cache.itemTitle(i));
            }
        }
        Texts expected = row.expired;
        expected.emplace_back("Déjà effacé");
        EXPECT_EQ(Sorted(hidden), Sorted(expected));
    }
}

// With the order reversed, "Hier soir" and "Il y a sept jours" would not yet be marked when the
// purge looks for deleted items, and would stay until the next merge. "Il y a huit jours" is still
// in the download, so it is hidden but kept.
TEST_F(MergeOfADownload, ExpiresBeforeItPurgesSoAnExpiredItemThatLeftTheFeedGoesAtOnce) {
    FeedDocument cache;
    Load(cache, "merge_cache_download_dates.xml");
    FeedDocument download;
    Load(download, "merge_download_two_dated_items.xml");

    const MergeResult result = MergeDownload(download, cache, Expiry(0));
    EXPECT_TRUE(result.added.empty());
    EXPECT_EQ(result.expired, TitleIdentities({"Hier soir", "Il y a sept jours", "Il y a huit jours"}));
    // Expired and removed may name the same item. "Déjà effacé" is in the second list only, since
    // it was marked before this merge.
    EXPECT_EQ(Sorted(result.removed),
              Sorted(TitleIdentities({"Hier soir", "Il y a sept jours", "Déjà effacé"})));
    EXPECT_EQ(Titles(cache), (Texts{"Ce matin", "Il y a huit jours"}));
    EXPECT_TRUE(cache.itemDeleted(1));
}

// The download's items are dated at its load on the local clock, and the caller takes today from
// the same clock. In one of these two zones the local date differs from the UTC date at any hour.
TEST_F(MergeOfADownload, NeverExpiresAnItemOnTheDayItArrivesWhateverTheZone) {
    // The sign in these zone names is reversed: Etc/GMT-14 is 14 hours ahead of UTC and Etc/GMT+12
    // is 12 hours behind. From 10:00 UTC on the first is already in the next day, and before 12:00
    // UTC the second is still in the previous one, so at least one differs at each hour.
    for (const char* zone : {"Etc/GMT-14", "Etc/GMT+12"}) {
        SCOPED_TRACE(zone);
        // Has to come before LocalNow() and the loads, which read the local clock.
        const test::ScopedTimeZone scopedZone(zone);
        // Read before the download is loaded. If midnight passes in between, the new items are
        // dated after today and not a day before it, so period 0 still does not hide them.
        const ExpiryPass expiry{.due = true, .periodDays = 0, .today = modTimeZone::LocalNow()};
        FeedDocument cache;
        Load(cache, "merge_cache_un_deux_trois.xml");
        FeedDocument download;
        Load(download, "merge_download_newest_first.xml");

        const MergeResult result = MergeDownload(download, cache, expiry);
        EXPECT_EQ(result.addedCount(), 2);
        EXPECT_TRUE(result.expired.empty());
        EXPECT_EQ(cache.itemCount(), 5);
    }
}

// The cache holds 32767 items before and after the merge, so each item added in front pushes one
// out at the end. The items pushed out are reported as removed although nobody deleted them.
TEST_F(MergeOfADownload, LetsTheOldestItemsOfAFullCacheGoAndSaysWhich) {
    std::string feed = "<rss version=\"2.0\"><channel><title>Plein</title>";
    // Each title is the item's own index, from 0 to 32766, so a title read after the merge tells
    // where the item stood before.
    for (int i = 0; i < 32767; ++i) {
        feed += "<item><title>" + std::to_string(i) + "</title></item>";
    }
    feed += "</channel></rss>";
    ASSERT_TRUE(WriteWholeFile(dir / "full.xml", feed));
    FeedDocument cache;
    ASSERT_EQ(cache.load(dir / "full.xml"), FeedLoad::Loaded);
    FeedDocument download;
    Load(download, "merge_download_newest_first.xml");

    const MergeResult result = MergeDownload(download, cache, kNotDue);
    EXPECT_EQ(result.added, TitleIdentities({"Cinq", "Quatre", "Trois", "Deux"}));
    // The list runs from the end of the cache towards the front. "Trois" and "Deux" count as new
    // here because this cache knows only numbers.
    EXPECT_EQ(result.removed, TitleIdentities({"32766", "32765", "32764", "32763"}));
    ASSERT_EQ(cache.itemCount(), 32767);
    EXPECT_EQ(cache.itemTitle(0), "Cinq");
    EXPECT_EQ(cache.itemTitle(3), "Deux");
    // Four new items shift the rest by four: the last index, 32766, now holds the item that was at
    // 32762.
    EXPECT_EQ(cache.itemTitle(32766), "32762");
}

// The index belongs to the first document and its item is looked up in the second. Titles are
// compared exactly, including case, and an index outside the first document answers false instead
// of failing: 3 is one past the end of a three-item journal.
TEST_F(MergeOfADownload, ItemExistsWhenTheOtherDocumentHasTheSameIdentityExactly) {
    FeedDocument journal;
    Load(journal, "merge_cache_un_deux_trois.xml");
    FeedDocument newer;
    Load(newer, "merge_download_newest_first.xml");
    FeedDocument lowercase;
    Load(lowercase, "merge_download_lowercase_title.xml");
    FeedDocument untitled;
    Load(untitled, "merge_cache_untitled.xml");
    FeedDocument untitledLater;
    Load(untitledLater, "merge_download_untitled.xml");
    struct Row {
        int index;
        // Held by reference, so the documents above must outlive the rows and none is copied.
        const FeedDocument& a;
        const FeedDocument& b;
        bool exists;
    };
    const Row rows[] = {
        {0, journal, newer, true},                                       // Trois
        {2, journal, newer, false},                                      // Un left the feed
        {0, newer, journal, false},                                      // Cinq is new
        {0, lowercase, journal, false},                                  // trois is not Trois
        {0, untitled, untitledLater, true},                              // by its guid
        {2, untitled, untitledLater, true},                              // by its description
        {3, untitledLater, untitled, false}, {3, journal, newer, false}, // no such item
        {-1, journal, newer, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "item " << row.index << " of " << row.a.path().filename());
        EXPECT_EQ(ItemExists(row.index, row.a, row.b), row.exists);
    }
}

// The same two documents are merged under both sources. For a feed download the title decides:
// "Brève" is known, "Brève (autre)" is new although its guid id/1 is in the cache, and the deleted
// item is forgotten because the download lacks it. For server items the guid decides: id/3 is new,
// id/1 is known under its changed title, and the deleted id/2 stays.
TEST_F(MergeOfADownload, KnowsAServersItemsByTheirIdsAndForgetsNoneItLeftOut) {
    // Two of a server's items may share a title; its download holds only what is new.
    const std::string cacheRss = "<rss version=\"2.0\"><channel><title>Carnet</title>"
                                 "<item><title>Brève</title><guid>id/1</guid></item>"
                                 "<item><title>Effacé</title><guid>id/2</guid></item>"
                                 "</channel></rss>";
    const std::string downloadRss = "<rss version=\"2.0\"><channel><title>Carnet</title>"
                                    "<item><title>Brève</title><guid>id/3</guid></item>"
                                    "<item><title>Brève (autre)</title><guid>id/1</guid></item>"
                                    "</channel></rss>";
    struct Row {
        MergeSource source;
        Texts added;
        Texts cacheGuids;
    };
    const Row rows[] = {
        {MergeSource::FeedDownload, {"title:Brève (autre)"}, {"id/1", "id/1"}},
        {MergeSource::ServerItems, {"guid:id/3"}, {"id/3", "id/1", "id/2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source == MergeSource::ServerItems ? "server items" : "feed download");
        FeedDocument cache;
        ASSERT_EQ(cache.loadBytes(cacheRss), FeedLoad::Loaded);
        // Marks "Effacé" before the merge. Without the mark neither source would remove it, and
        // the rows could not show the difference in forgetting.
        cache.deleteItem(1);
        FeedDocument download;
        ASSERT_EQ(download.loadBytes(downloadRss), FeedLoad::Loaded);

        const MergeResult result = MergeDownload(download, cache, kNotDue, row.source);
        EXPECT_EQ(result.added, row.added);
        Texts guids;
        for (int i = 0; i < cache.itemCount(); ++i) {
            // Guids are collected because the titles would not tell the two "Brève" items apart.
            // In the feed row id/1 appears twice: first the item just added, then the old one.
            guids.push_back(cache.itemGuid(i));
        }
        EXPECT_EQ(guids, row.cacheGuids) << "a deleted item the server left out stays deleted, not forgotten";
    }
}

} // namespace
} // namespace tamsik
