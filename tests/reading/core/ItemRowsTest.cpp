/*
 * Checks the rows behind the item list, from feed item to sorted view. MakeItemRow turns an item's
 * fields into cell texts, a read flag and converted dates; BuildItemRows does this for a loaded
 * feed; SortItemRows then orders the rows by one column, and NextSortOrder turns header clicks
 * into an order and arrow images. Rows are recognised by their key, which stays with them when
 * they move. Tests that show or compare dates run with the clock set to UTC.
 */
#include "reading/core/ItemRows.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/ScopedTimeZone.h"

using tamsik::BuildItemRows;
using tamsik::ColumnKey;
using tamsik::ColumnSortType;
using tamsik::FeedDocument;
using tamsik::ItemFields;
using tamsik::ItemRow;
using tamsik::LocalDateTime;
using tamsik::MakeItemRow;
using tamsik::SortItemRows;
using tamsik::SortOrder;
using tamsik::SortState;
using tamsik::SortType;

namespace {

// Cell texts of converted dates depend on the local clock; these tests read it as UTC.
class UtcClock : public ::testing::Test {
private:
    // Held as a member so that the zone is in place before the test body starts and lasts until it
    // ends; gtest builds a new fixture object for each test.
    tamsik::test::ScopedTimeZone m_zone{"UTC"};
};

ItemRow Row(std::int16_t key, const std::string& title, const std::string& pubDate = {},
            const std::string& downloadDate = {}, bool read = false) {
    ItemFields fields;
    fields.title = title;
    fields.read = read;
    fields.pubDate = pubDate;
    fields.downloadDate = downloadDate;
    // Author and category are derived from the title with a fixed prefix, so sorting by either
    // column must give the same order as sorting by title.
    fields.author = "auteur " + title;
    fields.category = "cat " + title;
    return MakeItemRow(key, fields);
}

// A feed of this directory's fixtures.
void LoadFixture(FeedDocument& feed, const char* name) {
    // A failed ASSERT leaves only this helper, not the test that called it, which is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE. ASSERT also needs a void function, so the feed is
    // filled through a reference.
    ASSERT_EQ(feed.load(std::filesystem::path(TAMSIK_TEST_FIXTURES) / "reading/core/fixtures" / name),
              tamsik::FeedLoad::Loaded);
}

std::vector<std::int16_t> Keys(const std::vector<ItemRow>& rows) {
    std::vector<std::int16_t> keys;
    for (const ItemRow& row : rows) {
        keys.push_back(row.key);
    }
    return keys;
}

using ItemRowCells = UtcClock;
using ItemRowsOfAFeed = UtcClock;
using ItemRowSorting = UtcClock;

} // namespace

struct CellCase {
    const char* name;
    ItemFields fields;
    std::array<std::string, tamsik::kColumnCount> cells;
};

TEST_F(ItemRowCells, ShowTheConvertedPublicationDateAndTheDownloadDateAsGiven) {
    // The first date, 10:00 at +0200, is 08:00 in UTC. The second, 02:00 at +02:00, falls on
    // midnight and so loses its time. The download text is copied untouched, even when written
    // "7/9/2002 2:00:01".
    const CellCase cases[] = {
        {"rfc date with an offset is shown on the local clock",
         {"Titre", false, "Sat, 07 Sep 2002 10:00:00 +0200", "08/09/2002 09:00:00", "Ana", "Vie"},
         {"Titre", "u", "07/09/2002 08:00:00", "08/09/2002 09:00:00", "Ana", "Vie"}},
        {"iso date at midnight shows the date alone",
         {"Titre", true, "2002-09-07T02:00:00+02:00", "7/9/2002 2:00:01", "", ""},
         {"Titre", "r", "07/09/2002", "7/9/2002 2:00:01", "", ""}},
        {"a text that is no date leaves the cell empty",
         {"T", false, "bientôt", "", "", ""},
         {"T", "u", "", "", "", ""}},
        {"no date at all leaves the cell empty", {"", true, "", "", "", ""}, {"", "r", "", "", "", ""}},
    };
    for (const CellCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(MakeItemRow(3, test.fields).cells, test.cells);
    }
}

TEST_F(ItemRowCells, ConvertTheDatesOnceForSorting) {
    const ItemRow row = Row(4, "T", "Sat, 07 Sep 2002 10:00:00 +0200", "7/9/2002 2:00:01");
    EXPECT_EQ(row.key, 4);
    EXPECT_EQ(row.publicationDate, (LocalDateTime{2002, 9, 7, 8, 0, 0}));
    // The download text is read day first, so 7/9 is 7 September, and its hour is taken as local
    // without any shift.
    EXPECT_EQ(row.downloadDate, (LocalDateTime{2002, 9, 7, 2, 0, 1}));
    // An unreadable text gives no date at all instead of a default one, which lets sorting group
    // such rows apart.
    const ItemRow undated = Row(5, "T", "demain", "pas une date");
    EXPECT_FALSE(undated.publicationDate);
    EXPECT_FALSE(undated.downloadDate);
}

TEST_F(ItemRowCells, ChangeTheReadCellWithTheReadState) {
    // The read state is held twice, as a flag and as the "r" or "u" cell, and SetRead has to
    // change both or the list would show one state and filter by the other.
    ItemRow row = Row(0, "T");
    row.SetRead(true);
    EXPECT_TRUE(row.read);
    EXPECT_EQ(row.cells[tamsik::kColumnRead], "r");
    row.SetRead(false);
    EXPECT_FALSE(row.read);
    EXPECT_EQ(row.cells[tamsik::kColumnRead], "u");
}

TEST_F(ItemRowsOfAFeed, ShowTheFirstWordsOfAnUntitledItemElseItsLinkAndKeepTheItemAsItCame) {
    FeedDocument feed;
    ASSERT_NO_FATAL_FAILURE(LoadFixture(feed, "rss20_untitled_items.xml"));
    const std::vector<ItemRow> rows = BuildItemRows(feed);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells[tamsik::kColumnTitle],
              "Le gouvernement a présenté mercredi un projet de loi sur la…");
    EXPECT_EQ(rows[1].cells[tamsik::kColumnTitle], "http://site.example/2");
    EXPECT_EQ(rows[2].cells[tamsik::kColumnTitle], "Titré");
    // The replacement title lives in the row's cell only; the document must still report that
    // these items have no title.
    EXPECT_EQ(feed.itemTitle(0), "");
    EXPECT_EQ(feed.itemTitle(1), "");
}

TEST_F(ItemRowsOfAFeed, SkipDeletedItemsAndKeepDocumentIndexesAsKeys) {
    FeedDocument feed;
    ASSERT_NO_FATAL_FAILURE(LoadFixture(feed, "rss20_read_and_deleted_items.xml"));
    const std::vector<ItemRow> rows = BuildItemRows(feed);
    // The gap between 0 and 2 is the deleted item. Keys are not renumbered, so the second row
    // still leads back to item 2 of the feed, which the download date check below relies on.
    ASSERT_EQ(Keys(rows), (std::vector<std::int16_t>{0, 2}));
    EXPECT_EQ(rows[0].cells,
              (std::array<std::string, tamsik::kColumnCount>{
                  "Lu", "r", "07/09/2002 08:00:00", "08/09/2002 09:00:00", "ana@liste.example", "Vie"}));
    EXPECT_TRUE(rows[0].read);
    EXPECT_EQ(rows[1].cells[tamsik::kColumnTitle], "Sans date");
    EXPECT_EQ(rows[1].cells[tamsik::kColumnRead], "u");
    EXPECT_EQ(rows[1].cells[tamsik::kColumnPublicationDate], "");
    EXPECT_EQ(rows[1].cells[tamsik::kColumnDownloadDate], feed.itemDownloadDate(2));
    EXPECT_EQ(rows[1].downloadDate, (LocalDateTime{2002, 9, 7, 2, 0, 1}));
}

TEST(ItemColumns, HaveTheirKeysAndSortTypes) {
    struct Case {
        std::size_t column;
        std::string_view key;
        SortType type;
    };
    // Only the two date columns sort by date value; the read column sorts as text, through its "r"
    // and "u" cells.
    const Case cases[] = {
        {tamsik::kColumnTitle, "TITRE", SortType::Text},
        {tamsik::kColumnRead, "READ", SortType::Text},
        {tamsik::kColumnPublicationDate, "PUBDATE", SortType::Dates},
        {tamsik::kColumnDownloadDate, "TELDATE", SortType::Dates},
        {tamsik::kColumnAuthor, "AUTEUR", SortType::Text},
        {tamsik::kColumnCategory, "CAT", SortType::Text},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        EXPECT_EQ(ColumnKey(test.column), test.key);
        EXPECT_EQ(ColumnSortType(test.column), test.type);
    }
}

struct SortCase {
    const char* name;
    std::size_t column;
    SortOrder order;
    // The keys in the order expected after the sort, not positions in the unsorted list.
    std::vector<std::int16_t> keys;
};

// Text order and date order differ on purpose: "10:00 +0200" is earlier than "09:30 GMT", and the
// download texts "10/..." read before "9/..." as text but come after them as dates.
TEST_F(ItemRowSorting, SortsEachKindOfColumnStablyInBothOrders) {
    // Rows 0 and 5 differ only in read state, so in the other columns their order shows whether
    // the sort is stable. Key 5 sits at index 4, which keeps a key from being mistaken for a
    // position.
    const std::vector<ItemRow> rows{
        Row(0, "beta", "Sat, 07 Sep 2002 10:00:00 +0200", "10/09/2002 08:00:00", true),
        Row(1, "Alpha", "Sat, 07 Sep 2002 09:30:00 GMT", "9/9/2002 08:00:00"),
        Row(2, "alpha", "", "", true),
        Row(3, "Zoé", "2002-09-06T23:00:00Z", "09/09/2002 07:00:00"),
        Row(5, "beta", "Sat, 07 Sep 2002 10:00:00 +0200", "10/09/2002 08:00:00"),
    };
    // In UTC the publication dates run: none for row 2, 23:00 on the 6th for row 3, 08:00 for rows
    // 0 and 5, 09:30 for row 1. Descending is not the mirror image of ascending, because 0 still
    // comes before 5. Titles compare with capitals ahead of small letters, so "Zoé" precedes
    // "alpha".
    const SortCase cases[] = {
        {"title ascending: capitals first, equal titles in their order",
         tamsik::kColumnTitle,
         SortOrder::Ascending,
         {1, 3, 2, 0, 5}},
        {"title descending keeps equal titles in their order",
         tamsik::kColumnTitle,
         SortOrder::Descending,
         {0, 5, 2, 3, 1}},
        {"read ascending: read first", tamsik::kColumnRead, SortOrder::Ascending, {0, 2, 1, 3, 5}},
        {"read descending: unread first", tamsik::kColumnRead, SortOrder::Descending, {1, 3, 5, 0, 2}},
        {"publication date ascending: no date first, then by value",
         tamsik::kColumnPublicationDate,
         SortOrder::Ascending,
         {2, 3, 0, 5, 1}},
        {"publication date descending: no date last",
         tamsik::kColumnPublicationDate,
         SortOrder::Descending,
         {1, 0, 5, 3, 2}},
        {"download date ascending by value, not text",
         tamsik::kColumnDownloadDate,
         SortOrder::Ascending,
         {2, 3, 1, 0, 5}},
        {"download date descending", tamsik::kColumnDownloadDate, SortOrder::Descending, {0, 5, 1, 3, 2}},
        {"author ascending", tamsik::kColumnAuthor, SortOrder::Ascending, {1, 3, 2, 0, 5}},
        {"category descending", tamsik::kColumnCategory, SortOrder::Descending, {0, 5, 2, 3, 1}},
        {"no order leaves the rows as they are", tamsik::kColumnTitle, SortOrder::None, {0, 1, 2, 3, 5}},
    };
    for (const SortCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts from a fresh copy; sorting the same list again would carry the previous
        // order into the ties.
        std::vector<ItemRow> sorted = rows;
        SortItemRows(sorted, test.column, test.order);
        EXPECT_EQ(Keys(sorted), test.keys);
    }
}

TEST_F(ItemRowSorting, KeepsTheOrderOfThePreviousSortAmongEqualRows) {
    std::vector<ItemRow> rows{Row(0, "b", "", "", true), Row(1, "a", "", "", false),
                              Row(2, "c", "", "", true), Row(3, "d", "", "", false)};
    // This sort gives 3, 2, 0, 1. The next one only moves the read rows 2 and 0 to the front,
    // leaving the title order inside each group, which needs a stable sort.
    SortItemRows(rows, tamsik::kColumnTitle, SortOrder::Descending);
    SortItemRows(rows, tamsik::kColumnRead, SortOrder::Ascending);
    EXPECT_EQ(Keys(rows), (std::vector<std::int16_t>{2, 0, 3, 1}));
}

TEST_F(ItemRowSorting, GroupsARowByItsNewReadState) {
    std::vector<ItemRow> rows{Row(0, "a", "", "", true), Row(1, "b"), Row(2, "c", "", "", true)};
    // Rows 1 and 2 are now read and row 0 is not, so "r" before "u" puts 1 and 2 first. A sort
    // using the state the rows were built with would give 0, 2, 1.
    rows[1].SetRead(true);
    rows[0].SetRead(false);
    SortItemRows(rows, tamsik::kColumnRead, SortOrder::Ascending);
    EXPECT_EQ(Keys(rows), (std::vector<std::int16_t>{1, 2, 0}));
}

struct ClickCase {
    const char* name;
    // Column indexes in the order clicked; the expected order and images describe the state after
    // the last one.
    std::vector<std::size_t> clicks;
    SortOrder lastOrder;
    std::array<int, tamsik::kColumnCount> headerImages;
};

TEST(NextSortOrder, AdvancesTheOrderAndTheHeaderImages) {
    constexpr int none = tamsik::kNoHeaderImage;
    constexpr int up = tamsik::kSortAscendingImage;
    constexpr int down = tamsik::kSortDescendingImage;
    const ClickCase cases[] = {
        {"a first click sorts ascending", {2}, SortOrder::Ascending, {none, none, up, none, none, none}},
        {"a second click reverses", {2, 2}, SortOrder::Descending, {none, none, down, none, none, none}},
        {"a third click is ascending again",
         {2, 2, 2},
         SortOrder::Ascending,
         {none, none, up, none, none, none}},
        {"another column clears the first one's image",
         {2, 4},
         SortOrder::Ascending,
         {none, none, none, none, up, none}},
        {"coming back to a column continues from its order",
         {2, 4, 2},
         SortOrder::Descending,
         {none, none, down, none, none, none}},
    };
    for (const ClickCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Value-initialised once per case, so clicks from one case do not reach the next.
        SortState state{};
        SortOrder order = SortOrder::None;
        for (const std::size_t column : test.clicks) {
            order = tamsik::NextSortOrder(state, column);
            // The returned order is stored here by the caller, and the next click on the column
            // continues from it. For clicks 2, 4, 2, column 4 takes over the image but column 2
            // keeps its ascending order, so the last click turns it to descending.
            state[column].order = order;
        }
        EXPECT_EQ(order, test.lastOrder);
        // Every column is checked, not just the clicked one, so an arrow left behind on an earlier
        // column fails the case.
        for (std::size_t column = 0; column < tamsik::kColumnCount; ++column) {
            EXPECT_EQ(state[column].headerImage, test.headerImages[column]) << "column " << column;
        }
    }
}
