/*
 * Checks the keyed table that remembers the order of entry, then the group of such tables that
 * holds the settings of the subscriptions. A table moves a replaced entry to the end, and the
 * tests read that order through Keys. SubscriptionTables spreads one node over its tables with
 * Enter and takes it out again with Remove, so the tables have to stay in step on the same
 * subscription key.
 */
#include "subscriptions/core/SubscriptionTable.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/SubscriptionTables.h"

namespace tamsik {
namespace {

using Keys = std::vector<std::string>;

TEST(SubscriptionTable, KeepsTheOrderOfEntryAndMovesAReplacedEntryToTheEnd) {
    SubscriptionTable<std::string> table;
    table.Set("3", "a");
    table.Set("1", "b");
    table.Set("2", "c");
    EXPECT_EQ(table.Keys(), (Keys{"3", "1", "2"}));

    // Setting a known key again acts as a removal followed by an entry: 3, 1, 2 becomes 1, 2, 3,
    // and the size stays at 3.
    table.Set("3", "d");
    EXPECT_EQ(table.Keys(), (Keys{"1", "2", "3"}));
    ASSERT_NE(table.Find("3"), nullptr);
    EXPECT_EQ(table.Get("3"), "d");
    EXPECT_EQ(table.size(), 3U);
}

TEST(SubscriptionTable, RemovingForgetsTheKeyAndKeepsTheOthersInOrder) {
    SubscriptionTable<int> table;
    table.Set("1", 10);
    table.Set("2", 20);
    table.Set("3", 30);
    EXPECT_TRUE(table.Remove("2"));
    // Removing an absent key is no error; it returns false and changes nothing.
    EXPECT_FALSE(table.Remove("2"));
    EXPECT_FALSE(table.Contains("2"));
    EXPECT_EQ(table.Find("2"), nullptr);
    EXPECT_EQ(table.Keys(), (Keys{"1", "3"}));
    // A key entered again after its removal gets no memory of its old place: it goes behind 3.
    table.Set("2", 21);
    EXPECT_EQ(table.Keys(), (Keys{"1", "3", "2"}));
}

TEST(SubscriptionTable, ACopyIsAnIndependentTableInTheSameOrder) {
    SubscriptionTable<int> table;
    table.Set("2", 20);
    table.Set("1", 10);
    // Both a replacement and a removal are made on the copy, so a lookup structure shared with the
    // source, or pointing into it, would show up in the checks below.
    SubscriptionTable<int> copy = table;
    copy.Set("2", 22);
    copy.Remove("1");
    EXPECT_EQ(table.Keys(), (Keys{"2", "1"}));
    EXPECT_EQ(table.Get("2"), 20);
    EXPECT_EQ(copy.Keys(), (Keys{"2"}));
    EXPECT_EQ(copy.Get("2"), 22);
}

TEST(SubscriptionTable, ReplacingAnEntryByItsOwnKeyKeepsTheKey) {
    SubscriptionTable<int> table;
    table.Set("7", 1);
    table.Set("8", 2);
    // The key passed in comes from the very entry being replaced. Set has to keep hold of its text
    // while it takes the old entry out, or the new one would be entered under a lost key.
    table.Set(table.begin()->first, 3);
    EXPECT_EQ(table.Keys(), (Keys{"8", "7"}));
    EXPECT_EQ(table.Get("7"), 3);
}

// Builds a feed node with fixed settings, so that the tests vary nothing but the key and the
// credentials.
SubscriptionNode Subscription(std::string key, std::optional<SubscriptionCredentials> credentials) {
    SubscriptionNode node;
    node.key = std::move(key);
    node.settings = {"http://a.example/",    "30", "-7", "07/09/2002 02:00:01",
                     std::move(credentials), "",   "",   std::nullopt};
    return node;
}

TEST(SubscriptionTables, EnteringASubscriptionFillsEveryTableAndTheCredentialsOnlyForAProtectedFeed) {
    SubscriptionTables tables;
    // A "1" left from before shows that Enter resets the mark to "0" and does not merely fill it
    // in when it is absent.
    tables.havecache.Set("1", "1");
    tables.Enter(Subscription("1", SubscriptionCredentials{"marie", "c2VjcmV0"}));
    tables.Enter(Subscription("2", std::nullopt));

    EXPECT_EQ(tables.updatettl.Keys(), (Keys{"1", "2"}));
    EXPECT_EQ(tables.updatettl.Get("2"), "30");
    EXPECT_EQ(tables.updatecache.Get("2"), "-7");
    EXPECT_EQ(tables.updatedate.Get("2"), "07/09/2002 02:00:01");
    EXPECT_EQ(tables.havecache.Get("1"), "0") << "the expiry pass has not run for it yet";
    // Subscription 2 has no credentials and must get no entry at all in these two tables, not an
    // empty text.
    EXPECT_EQ(tables.usernames.Keys(), (Keys{"1"}));
    EXPECT_EQ(tables.passwords.Keys(), (Keys{"1"}));
    EXPECT_EQ(tables.usernames.Get("1"), "marie");
    EXPECT_EQ(tables.passwords.Get("1"), "c2VjcmV0");
}

TEST(SubscriptionTables, RemoveForgetsTheSubscriptionInEveryTable) {
    SubscriptionTables tables;
    tables.Enter(Subscription("1", SubscriptionCredentials{"marie", "c2VjcmV0"}));
    // Both subscriptions are protected, so the credential tables too hold two entries and the same
    // check on the remaining key fits each table in the loop.
    tables.Enter(Subscription("2", SubscriptionCredentials{"paul", "cGFzcw=="}));
    tables.Remove("1");
    for (const SubscriptionTable<std::string>* table :
         {&tables.updatettl, &tables.updatecache, &tables.updatedate, &tables.havecache, &tables.usernames,
          &tables.passwords}) {
        EXPECT_EQ(table->Keys(), (Keys{"2"}));
    }
}

} // namespace
} // namespace tamsik
