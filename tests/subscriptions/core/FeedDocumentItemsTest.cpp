/*
 * Checks how FeedDocument handles its items: the read, deleted and download-date marks, moving
 * items between documents, removal, and the limit on their number. Most tests change a loaded
 * feed, save it and load the file into a second FeedDocument, so they see what reached the disk
 * and not only what is in memory. The marks are stored in the feed file itself, which has to
 * remain a feed for other XML readers. The last test covers the identity string by which items are
 * recognised.
 */
#include <gtest/gtest.h>
#include <libxml/tree.h>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedFixtures.h"
#include "subscriptions/core/ItemIdentity.h"
#include "support/core/GeneralDate.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"
#include "support/core/Xml.h"
#include "support/core/modTimeZone.h"

namespace tamsik {
namespace {

std::string RssWithItems(std::initializer_list<std::string> titles) {
    std::string feed = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\">\n<channel>\n<title>c</title>\n";
    for (const std::string& title : titles) {
        feed += "<item><title>" + title + "</title><link>http://x/" + title + "</link></item>\n";
    }
    return feed + "</channel>\n</rss>\n";
}

// Gives each test an empty directory of its own, so the same file names can be used in every test.
class FeedItems : public ::testing::Test {
protected:
    // Returns void because it uses ASSERT macros. A failure in here marks the test as failed but
    // leaves only this function.
    void Load(FeedDocument& feed, const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(WriteWholeFile(dir / name, bytes));
        ASSERT_EQ(feed.load(dir / name), FeedLoad::Loaded);
    }

    test::TemporaryDirectory dir;
};

TEST_F(FeedItems, AFreshItemIsUnreadKeptAndDatedWhenItFirstLoads) {
    // The load is held between two readings of the clock, so the test can check the download date
    // without knowing the exact moment.
    const LocalDateTime before = modTimeZone::LocalNow();
    FeedDocument feed;
    Load(feed, "f.xml", RssWithItems({"a"}));
    const LocalDateTime after = modTimeZone::LocalNow();
    EXPECT_FALSE(feed.itemRead(0));
    EXPECT_FALSE(feed.itemDeleted(0));
    const std::optional<LocalDateTime> downloaded = ParseGeneralDate(feed.itemDownloadDate(0));
    ASSERT_TRUE(downloaded) << feed.itemDownloadDate(0);
    EXPECT_GE(*downloaded, before);
    EXPECT_LE(*downloaded, after);
}

TEST_F(FeedItems, MarksLiveInTheFileWhichStaysAFeed) {
    FeedDocument feed;
    Load(feed, "f.xml", RssWithItems({"a", "b", "c"}));
    const std::string dateOfA = feed.itemDownloadDate(0);
    feed.setItemRead(0, true);
    // deleteItem only sets a mark: the item is still counted after the reload. removeItem, tested
    // further down, takes the item out.
    feed.deleteItem(1);
    feed.setItemRead(2, true);
    // Setting the mark and clearing it again must leave the item as if it had never been read.
    feed.setItemRead(2, false);
    ASSERT_TRUE(feed.save());

    FeedDocument reloaded;
    ASSERT_EQ(reloaded.load(dir / "f.xml"), FeedLoad::Loaded);
    ASSERT_EQ(reloaded.itemCount(), 3);
    EXPECT_TRUE(reloaded.itemRead(0));
    EXPECT_FALSE(reloaded.itemDeleted(0));
    EXPECT_TRUE(reloaded.itemDeleted(1));
    EXPECT_FALSE(reloaded.itemRead(1));
    EXPECT_FALSE(reloaded.itemRead(2));
    // The date is written with the item, so a later load does not replace it with the time of that
    // load.
    EXPECT_EQ(reloaded.itemDownloadDate(0), dateOfA);

    // Any XML reader still finds an RSS feed, with our marks in a namespace of their own.
    const XmlDocPtr plain = ParseXml(*ReadWholeFile(dir / "f.xml"));
    ASSERT_TRUE(RootElement(plain.get(), "rss"));
    // ChildElement gives the first item, "a", the one that was marked as read and not deleted.
    xmlNode* item = ChildElement(ChildElement(xmlDocGetRootElement(plain.get()), "channel"), "item");
    ASSERT_NE(item, nullptr);
    // libxml2 takes names as unsigned characters, so plain literals need this cast.
    const auto name = [](const char* text) { return reinterpret_cast<const xmlChar*>(text); };
    EXPECT_NE(xmlHasNsProp(item, name("read"), name("urn:tamsik:item-state")), nullptr);
    // xmlHasProp compares the local name without regard to the namespace, so this also rules out a
    // "deleted" attribute in the namespace of the marks.
    EXPECT_EQ(xmlHasProp(item, name("deleted")), nullptr) << "marks that are off are left out";
}

// Our marks live in a namespace of our own whatever prefix the feed already uses.
TEST_F(FeedItems, MarksSurviveAFeedThatUsesOurPrefixForItsOwnNamespaceOrLiterally) {
    // In each feed the prefix "tamsik" is already taken, hidden by an inner declaration, unusable
    // or never declared. Code that goes by the prefix instead of the namespace address would read
    // or write the wrong attributes.
    const struct {
        const char* name;
        const char* feed;
    } cases[] = {
        {"declared on the root",
         R"(<rss version="2.0" xmlns:tamsik="urn:autre"><channel><title>c</title>)"
         R"(<item><title>a</title></item><item><title>b</title></item></channel></rss>)"},
        {"declared on an item",
         R"(<rss version="2.0"><channel><title>c</title><item xmlns:tamsik="urn:autre" tamsik:x="1">)"
         R"(<title>a</title></item><item><title>b</title></item></channel></rss>)"},
        {"ours on the root, another's on an item",
         R"(<rss version="2.0" xmlns:tamsik="urn:tamsik:item-state"><channel><title>c</title>)"
         R"(<item xmlns:tamsik="urn:autre"><title>a</title></item><item><title>b</title></item></channel></rss>)"},
        {"ours declared with a prefix that is no name",
         R"(<rss version="2.0" xmlns:ta:msik="urn:tamsik:item-state"><channel><title>c</title>)"
         R"(<item><title>a</title></item><item><title>b</title></item></channel></rss>)"},
        {"written without a declaration",
         R"(<rss version="2.0"><channel><title>c</title><item tamsik:deleted="1" tamsik:read="1">)"
         R"(<title>a</title></item><item><title>b</title></item></channel></rss>)"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        FeedDocument feed;
        Load(feed, "f.xml", row.feed);
        EXPECT_FALSE(feed.itemDeleted(0)) << "text of the feed's, not a mark of ours";
        EXPECT_FALSE(feed.itemRead(0));
        // Read before the save and compared after the reload, which shows that the date was stored
        // where the next load finds it.
        const std::string downloaded = feed.itemDownloadDate(1);
        feed.setItemRead(0, true);
        feed.deleteItem(1);
        ASSERT_TRUE(feed.save());

        FeedDocument reloaded;
        ASSERT_EQ(reloaded.load(dir / "f.xml"), FeedLoad::Loaded);
        ASSERT_EQ(reloaded.itemCount(), 2);
        // Each item gets a different mark, so a mark that lands on the wrong item shows up as well
        // as one that is lost.
        EXPECT_TRUE(reloaded.itemRead(0));
        EXPECT_FALSE(reloaded.itemDeleted(0));
        EXPECT_FALSE(reloaded.itemRead(1));
        EXPECT_TRUE(reloaded.itemDeleted(1));
        EXPECT_EQ(reloaded.itemDownloadDate(1), downloaded);
    }
}

TEST_F(FeedItems, ASavedFeedIsReadableByItsOwnerAlone) {
    FeedDocument feed;
    Load(feed, "f.xml", RssWithItems({"a"}));
    // Opens the file to group and others first, so that the narrow permissions found afterwards
    // can only come from the save.
    std::filesystem::permissions(
        dir / "f.xml", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                           std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    feed.setItemRead(0, true);
    ASSERT_TRUE(feed.save());
    // The mask keeps the nine read, write and execute bits and ignores the set-id and sticky bits.
    EXPECT_EQ(std::filesystem::status(dir / "f.xml").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(FeedItems, AnAppendedItemGoesInFrontWithItsMarksAndTheSourceStaysAsItWas) {
    FeedDocument cache;
    Load(cache, "cache.xml", RssWithItems({"old1", "old2"}));
    FeedDocument update;
    Load(update, "update.xml", RssWithItems({"new1", "new2"}));
    update.setItemRead(1, true);
    const std::string dateOfNew2 = update.itemDownloadDate(1);

    // Despite its name, appendItemNode puts the item at the front. Adding item 1 and then item 0
    // therefore keeps the order of the update: new1, new2, old1, old2.
    cache.appendItemNode(update.itemNode(1));
    cache.appendItemNode(update.itemNode(0));
    ASSERT_EQ(cache.itemCount(), 4);
    EXPECT_EQ(cache.itemTitle(0), "new1");
    EXPECT_EQ(cache.itemTitle(1), "new2");
    EXPECT_EQ(cache.itemTitle(2), "old1");
    EXPECT_TRUE(cache.itemRead(1));
    EXPECT_EQ(cache.itemDownloadDate(1), dateOfNew2);
    // appendItemNode copies, so the update still has both of its items. takeItems below moves them
    // instead.
    EXPECT_EQ(update.itemCount(), 2);
    EXPECT_EQ(update.itemTitle(1), "new2");

    ASSERT_TRUE(cache.save());
    FeedDocument reloaded;
    ASSERT_EQ(reloaded.load(dir / "cache.xml"), FeedLoad::Loaded);
    ASSERT_EQ(reloaded.itemCount(), 4);
    EXPECT_EQ(reloaded.itemTitle(0), "new1");
    EXPECT_EQ(reloaded.itemLink(1), "http://x/new2");
    EXPECT_TRUE(reloaded.itemRead(1));
}

TEST_F(FeedItems, AnItemMovesIntoAnEmptyDocument) {
    FeedDocument cache;
    Load(cache, "cache.xml", RssWithItems({}));
    FeedDocument update;
    Load(update, "update.xml", RssWithItems({"only"}));
    // The channel has no item in front of which the new one could go, so its place must be found
    // another way.
    cache.appendItemNode(update.itemNode(0));
    ASSERT_TRUE(cache.save());
    FeedDocument reloaded;
    ASSERT_EQ(reloaded.load(dir / "cache.xml"), FeedLoad::Loaded);
    ASSERT_EQ(reloaded.itemCount(), 1);
    EXPECT_EQ(reloaded.itemTitle(0), "only");
}

// A site that moves from RSS to Atom, or back, keeps its cache file: the new items are rebuilt
// in the cache's format and are still the same items at the next update.
TEST_F(FeedItems, AnItemOfAnotherFormatIsRebuiltInTheDocumentsFormat) {
    // Four cache formats times three update formats make twelve runs. Each one writes to the same
    // two files, so the copies must overwrite; copy_file would otherwise fail on the second run.
    for (const char* cacheFixture :
         {"rss20_modules.xml", "rdf10_modules.xml", "atom03_feed.xml", "atom10_feed.xml"}) {
        for (const char* updateFixture :
             {"rss20_modules.xml", "atom10_feed.xml", "rss092_enclosure_source.xml"}) {
            SCOPED_TRACE(std::string(updateFixture) + " into " + cacheFixture);
            std::filesystem::copy_file(test::FeedFixture(cacheFixture), dir / "cache.xml",
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::copy_file(test::FeedFixture(updateFixture), dir / "update.xml",
                                       std::filesystem::copy_options::overwrite_existing);
            FeedDocument cache;
            ASSERT_EQ(cache.load(dir / "cache.xml"), FeedLoad::Loaded);
            FeedDocument update;
            ASSERT_EQ(update.load(dir / "update.xml"), FeedLoad::Loaded);
            // Set before the item is handed over, so the read mark has to survive the rebuild in
            // another format.
            update.setItemRead(0, true);
            const std::int16_t before = cache.itemCount();
            cache.appendItemNode(update.itemNode(0));
            ASSERT_TRUE(cache.save());

            FeedDocument reloaded;
            ASSERT_EQ(reloaded.load(dir / "cache.xml"), FeedLoad::Loaded);
            ASSERT_EQ(reloaded.itemCount(), before + 1);
            EXPECT_EQ(reloaded.format(), cache.format());
            // This is what keeps an update from adding the item again: its identity must be the
            // same after the change of format and a trip through the file.
            EXPECT_EQ(reloaded.itemIdentity(0), update.itemIdentity(0));
            EXPECT_EQ(reloaded.itemTitle(0), update.itemTitle(0));
            EXPECT_EQ(reloaded.itemLink(0), update.itemLink(0));
            EXPECT_EQ(reloaded.itemPubDate(0), update.itemPubDate(0));
            // Skipped for an item without an author, since an Atom cache answers with the author
            // of its feed in that case and the two would rightly differ.
            if (!update.itemAuthor(0).empty()) {
                EXPECT_EQ(reloaded.itemAuthor(0), update.itemAuthor(0))
                    << "an Atom entry may take the feed's";
            }
            EXPECT_EQ(reloaded.itemDescription(0), update.itemDescription(0));
            EXPECT_TRUE(reloaded.itemRead(0));
            EXPECT_EQ(reloaded.itemIdentity(1), cache.itemIdentity(1)) << "the old items stay behind it";
        }
    }
}

// The merge moves new items out of the download rather than copying them: in the same format
// the elements themselves change documents, in another they are rebuilt in the cache's.
TEST_F(FeedItems, TakenItemsMoveInFrontInTheOrderAskedAndLeaveTheirDocument) {
    for (const char* updateFixture : {"rss20_modules.xml", "atom10_feed.xml"}) {
        SCOPED_TRACE(updateFixture);
        FeedDocument cache;
        Load(cache, "cache.xml", RssWithItems({"old"}));
        std::filesystem::copy_file(test::FeedFixture(updateFixture), dir / "update.xml",
                                   std::filesystem::copy_options::overwrite_existing);
        FeedDocument update;
        ASSERT_EQ(update.load(dir / "update.xml"), FeedLoad::Loaded);
        ASSERT_GE(update.itemCount(), 2);
        const std::int16_t updateCount = update.itemCount();
        // These values have to be read now, because the items leave the update when they are
        // taken.
        const std::string first = update.itemIdentity(0);
        const std::string second = update.itemIdentity(1);
        const std::string secondLink = update.itemLink(1);
        update.setItemRead(1, true);

        // Item 1 goes first and item 0 second. The repeated 1 and the 99 are passed over, so the
        // call returns 2 and the cache holds second, first, old.
        EXPECT_EQ(cache.takeItems(update, {1, 0, 1, 99}), 2) << "twice or out of range: taken once, or not";
        ASSERT_EQ(cache.itemCount(), 3);
        EXPECT_EQ(cache.itemIdentity(0), second);
        EXPECT_EQ(cache.itemIdentity(1), first);
        EXPECT_EQ(cache.itemTitle(2), "old");
        EXPECT_TRUE(cache.itemRead(0));
        EXPECT_EQ(update.itemCount(), updateCount - 2);

        ASSERT_TRUE(cache.save());
        // Both fixtures hold two items, so this writes a feed with none, and it must still load as
        // a feed below.
        ASSERT_TRUE(update.save());
        FeedDocument reloaded;
        ASSERT_EQ(reloaded.load(dir / "cache.xml"), FeedLoad::Loaded);
        ASSERT_EQ(reloaded.itemCount(), 3);
        EXPECT_EQ(reloaded.itemIdentity(0), second);
        EXPECT_EQ(reloaded.itemLink(0), secondLink);
        EXPECT_TRUE(reloaded.itemRead(0));
        FeedDocument left;
        ASSERT_EQ(left.load(dir / "update.xml"), FeedLoad::Loaded);
        EXPECT_EQ(left.itemCount(), updateCount - 2);
    }
}

TEST_F(FeedItems, SeveralItemsRemovedAtOnceAreGoneAndTheOthersKeepTheirOrder) {
    FeedDocument feed;
    Load(feed, "f.xml", RssWithItems({"a", "b", "c", "d", "e"}));
    // The indexes mean positions before the call, in whatever order they come. From a to e, 3, 1
    // and 2 remove d, b and c; the second 1, the -1 and the 40 do nothing.
    feed.removeItems({3, 1, 2, 1, -1, 40});
    ASSERT_EQ(feed.itemCount(), 2);
    EXPECT_EQ(feed.itemTitle(0), "a");
    EXPECT_EQ(feed.itemTitle(1), "e");
    ASSERT_TRUE(feed.save());
    FeedDocument reloaded;
    ASSERT_EQ(reloaded.load(dir / "f.xml"), FeedLoad::Loaded);
    ASSERT_EQ(reloaded.itemCount(), 2);
    EXPECT_EQ(reloaded.itemTitle(1), "e");
}

TEST_F(FeedItems, ARemovedItemIsGoneForGood) {
    FeedDocument feed;
    Load(feed, "f.xml", RssWithItems({"a", "b", "c"}));
    feed.removeItem(1);
    ASSERT_EQ(feed.itemCount(), 2);
    // The items behind a removed one move up, so an index kept from before the call may now mean
    // another item.
    EXPECT_EQ(feed.itemTitle(1), "c");
    ASSERT_TRUE(feed.save());
    FeedDocument reloaded;
    ASSERT_EQ(reloaded.load(dir / "f.xml"), FeedLoad::Loaded);
    ASSERT_EQ(reloaded.itemCount(), 2);
    EXPECT_EQ(reloaded.itemTitle(0), "a");
    EXPECT_EQ(reloaded.itemTitle(1), "c");
}

TEST_F(FeedItems, IndexesOutOfRangeReadEmptyAndChangeNothing) {
    FeedDocument feed;
    // The document is still empty, so 0 is out of range as well as the two extremes.
    for (const int i : {-1, 0, 32767}) {
        EXPECT_EQ(feed.itemTitle(i), "");
        feed.setItemRead(i, true);
        feed.deleteItem(i);
        feed.removeItem(i);
        EXPECT_TRUE(feed.itemNode(i).isNull());
    }
    // A null node is accepted and changes nothing, so the result of itemNode can be passed on
    // without a check.
    feed.appendItemNode(FeedItemNode());
    EXPECT_TRUE(feed.save()) << "nothing held, nothing to save";
    Load(feed, "f.xml", RssWithItems({"a"}));
    // With one item held, 1 is the first index past the end.
    feed.removeItem(1);
    feed.setItemRead(-1, true);
    EXPECT_EQ(feed.itemCount(), 1);
    EXPECT_FALSE(feed.itemRead(0));
}

TEST_F(FeedItems, AFeedKeepsItsFirst32767ItemsAndAFullDocumentLetsItsLastGo) {
    std::string feed = "<rss version=\"2.0\"><channel><title>many</title>";
    // The 32,800 items are 33 more than a document keeps. Titles equal positions, so the last one
    // kept, at index 32766, is "32766".
    for (int i = 0; i < 32800; ++i) {
        feed += "<item><title>" + std::to_string(i) + "</title></item>";
    }
    feed += "</channel></rss>";
    FeedDocument many;
    Load(many, "many.xml", feed);
    ASSERT_EQ(many.itemCount(), 32767);
    EXPECT_EQ(many.itemTitle(32766), "32766");

    FeedDocument one;
    Load(one, "one.xml", RssWithItems({"newest"}));
    many.appendItemNode(one.itemNode(0));
    ASSERT_EQ(many.itemCount(), 32767);
    EXPECT_EQ(many.itemTitle(0), "newest");
    // The new item takes index 0 and moves the rest back by one. The old last item, "32766", falls
    // off, and "32765" is now at the end.
    EXPECT_EQ(many.itemTitle(32766), "32765");
}

TEST_F(FeedItems, ASaveThatCannotWriteSaysSo) {
    std::filesystem::create_directory(dir / "feeds");
    ASSERT_TRUE(WriteWholeFile(dir / "feeds" / "1.xml", RssWithItems({"a"})));
    FeedDocument feed;
    ASSERT_EQ(feed.load(dir / "feeds" / "1.xml"), FeedLoad::Loaded);
    // The document stays in memory, but the directory for its file is gone, so the save has
    // nowhere to write.
    std::filesystem::remove_all(dir / "feeds");
    EXPECT_FALSE(feed.save());
}

TEST(ItemIdentityOf, IsTheTitleElseTheGuidElseTheLinkElseTheDescription) {
    struct Row {
        ParsedItem item;
        std::string identity;
    };
    // Takes the fields in the order in which the identity falls back from one to the next.
    const auto item = [](std::string title, std::string guid, std::string link, std::string description) {
        ParsedItem parsed;
        parsed.title = std::move(title);
        parsed.guid = std::move(guid);
        parsed.link = std::move(link);
        parsed.description = std::move(description);
        return parsed;
    };
    // Each row blanks one more field than the one before. With all four empty the identity is
    // still not an empty string but the bare prefix "description:".
    const Row rows[] = {
        {item("T", "g", "l", "d"), "title:T"},  {item("", "g", "l", "d"), "guid:g"},
        {item("", "", "l", "d"), "link:l"},     {item("", "", "", "d"), "description:d"},
        {item("", "", "", ""), "description:"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ItemIdentity(row.item), row.identity);
    }
    // The prefix tells the field the text came from: "title:x" and "guid:x" differ although both
    // hold x.
    EXPECT_NE(ItemIdentity(item("x", "", "", "")), ItemIdentity(item("", "x", "", "")))
        << "a title and a guid that read alike are different items";
}

} // namespace
} // namespace tamsik
