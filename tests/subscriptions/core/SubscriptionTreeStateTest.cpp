/*
 * Checks how the settings held in memory are written back into feeds.xml. Each fixture test copies
 * a sample file into its own temporary directory, loads it into the tables, changes some entries,
 * calls SaveTreeState and then reads the file again. The save edits attributes of the elements
 * already there: it fills in absent ones, replaces those the tables know and leaves the rest as it
 * stands. Folder states come separately, as pairs of key and open flag. A file that cannot be used
 * is reported and not written.
 */
#include "subscriptions/core/SubscriptionTreeState.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedFixtures.h"
#include "subscriptions/core/SubscriptionElements.h"
#include "subscriptions/core/SubscriptionFile.h"
#include "subscriptions/core/SubscriptionKeys.h"
#include "subscriptions/core/SubscriptionTables.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tamsik {
namespace {

// Given to the loader as the current time; it becomes the last update of a feed that has none
// stored, written as "05/03/2024 14:07:09".
constexpr LocalDateTime kStart{2024, 3, 5, 14, 7, 9};

// A data directory holding a copy of a fixture as feeds.xml, and the tables loaded from it.
class SubscriptionTreeState : public ::testing::Test {
protected:
    // Works on a copy, so the saves never touch the shared fixture. It returns void because the
    // ASSERT macros leave a function with a plain return; a value to hand back would not compile.
    void Start(const std::string& fixture) {
        const std::optional<std::string> original = ReadWholeFile(test::FeedFixture(fixture));
        ASSERT_TRUE(original.has_value());
        ASSERT_TRUE(WriteWholeFile(file(), *original));
        const std::optional<SubscriptionFileContent> content = LoadSubscriptionFile(file(), kStart);
        ASSERT_TRUE(content.has_value());
        // The loader fills the key space along with the tables, but these tests look at the tables
        // alone, so the keys are dropped.
        SubscriptionKeys keys;
        EnterLoadedTree(*content, tables, keys);
    }

    std::filesystem::path file() const { return m_dir / "feeds.xml"; }
    std::string bytes() const { return ReadWholeFile(file()).value_or("(no file)"); }

    // Parses the file from disk at each call, so a comparison sees what was really saved. The text
    // "(none)" for an absent key makes a failed comparison readable.
    std::string element(const std::string& key) const {
        // The found node belongs to this document, so the document has to live until the node has
        // been turned into text.
        const std::optional<SubscriptionXml> xml = LoadSubscriptionXml(file());
        xmlNode* found = xml ? FindNodeByKey(key, xml->favoris) : nullptr;
        return found == nullptr ? "(none)" : SerializeElement(xml->doc.get(), found);
    }

    SubscriptionTables tables;

private:
    test::TemporaryDirectory m_dir;
};

TEST_F(SubscriptionTreeState, AddsAMissingIntervalCachePeriodAndLastUpdateAfterTheOtherAttributes) {
    Start("feeds_feed_attributes.xml");
    // Feed 1 gets a new last update and keeps the defaults 60 and -7 from loading; feed 2 has its
    // interval and cache period replaced.
    tables.updatedate.Set("1", "06/03/2024 08:00:00");
    tables.updatettl.Set("2", "45");
    tables.updatecache.Set("2", "-14");
    // The empty list of folders means that no folder state is to be changed.
    ASSERT_EQ(SaveTreeState(file(), {}, tables), SubscriptionEdit::Written);

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1",
         R"(<feed name="Nu" url="http://a.example/nu" key="1" ttl="60" cache="-7" lastupdate="06/03/2024 08:00:00"/>)"},
        {"2",
         R"(<feed name="Complet" url="http://a.example/complet" key="2" ttl="45" cache="-14" lastupdate="07/09/2002 02:00:01"/>)"},
        {"3",
         R"(<feed name="Ancien" url="http://a.example/ancien" key="3" lastupdate="7/9/2002 2:00:01" ttl="60" cache="-7"/>)"},
        {"4", R"(<feed key="4" ttl="60" cache="-7" lastupdate="05/03/2024 14:07:09"/>)"},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(element(key), expected) << key;
    }
}

TEST_F(SubscriptionTreeState, WritesBackWhatTheNextStartReadsAsTheSameValues) {
    Start("feeds_feed_attributes.xml");
    tables.updatettl.Set("3", "15");
    ASSERT_EQ(SaveTreeState(file(), {}, tables), SubscriptionEdit::Written);
    // The later time is a trap: a last update that was not written would be filled in from 2030
    // and differ from the table.
    const std::optional<SubscriptionFileContent> next = LoadSubscriptionFile(file(), {2030, 1, 1, 0, 0, 0});
    ASSERT_TRUE(next.has_value());
    for (const SubscriptionNode& node : next->nodes) {
        EXPECT_EQ(node.settings.ttl, tables.updatettl.Get(node.key)) << node.key;
        EXPECT_EQ(node.settings.cache, tables.updatecache.Get(node.key)) << node.key;
        EXPECT_EQ(node.settings.lastupdate, tables.updatedate.Get(node.key)) << node.key;
    }
}

TEST_F(SubscriptionTreeState, KeepsTheValidatorsOfTheLastAnswerForTheNextStart) {
    Start("feeds_feed_attributes.xml");
    // The quotation marks are part of the validator's value, so they must survive the trip through
    // an XML attribute, where they are written as `&quot;`. The weak form with `W/` is kept whole
    // as well.
    tables.etags.Set("2", "\"v2\"");
    tables.lastmodified.Set("2", "Tue, 05 Mar 2024 10:00:00 GMT");
    tables.etags.Set("4", "W/\"faible\"");
    ASSERT_EQ(SaveTreeState(file(), {}, tables), SubscriptionEdit::Written);
    EXPECT_EQ(element("2"),
              R"(<feed name="Complet" url="http://a.example/complet" key="2" ttl="30" cache="14" )"
              R"(lastupdate="07/09/2002 02:00:01" etag="&quot;v2&quot;" )"
              R"(lastmodified="Tue, 05 Mar 2024 10:00:00 GMT"/>)");
    EXPECT_EQ(
        element("1"),
        R"(<feed name="Nu" url="http://a.example/nu" key="1" ttl="60" cache="-7" lastupdate="05/03/2024 14:07:09"/>)")
        << "no validators, no attributes";

    const std::optional<SubscriptionFileContent> next = LoadSubscriptionFile(file(), kStart);
    ASSERT_TRUE(next.has_value());
    SubscriptionTables again;
    SubscriptionKeys keys;
    EnterLoadedTree(*next, again, keys);
    EXPECT_EQ(again.etags.Keys(), (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(again.etags.Get("2"), "\"v2\"");
    EXPECT_EQ(again.etags.Get("4"), "W/\"faible\"");
    // Feed 4 was given an etag but no modification date, so the two tables may hold different
    // keys.
    EXPECT_EQ(again.lastmodified.Keys(), std::vector<std::string>{"2"});
    EXPECT_EQ(again.lastmodified.Get("2"), "Tue, 05 Mar 2024 10:00:00 GMT");
    // Removing the subscription must drop its validators too, or a later feed under the same key
    // could inherit them.
    again.Remove("2");
    EXPECT_FALSE(again.etags.Contains("2"));
    EXPECT_FALSE(again.lastmodified.Contains("2"));
}

TEST_F(SubscriptionTreeState, KeepsEachKnownUnreadCountForTheNextStartAndReplacesTheOldOne) {
    Start("feeds_unread_counts.xml");
    // Zero is a known count, not the same as having no entry: feed 1 has to be written with 0,
    // while feed 2, taken out of the table, must not be touched.
    tables.unread.Set("1", 0);
    tables.unread.Set("3", 12);
    tables.unread.Remove("2");
    ASSERT_EQ(SaveTreeState(file(), {}, tables), SubscriptionEdit::Written);
    EXPECT_EQ(element("3"),
              R"(<feed name="Ancien" url="http://a.example/ancien" key="3" ttl="60" cache="-7" )"
              R"(lastupdate="05/03/2024 14:07:09" unread="12"/>)")
        << "a count added after the other attributes";
    // The count stands before `ttl`, so it was in the file already; the three attributes behind it
    // are the ones this save added.
    EXPECT_EQ(element("2"), R"(<feed name="Zéro" url="http://a.example/zero" key="2" unread="0" ttl="60" )"
                            R"(cache="-7" lastupdate="05/03/2024 14:07:09"/>)")
        << "a count the tables do not know is left as the file has it";

    const std::optional<SubscriptionFileContent> next = LoadSubscriptionFile(file(), kStart);
    ASSERT_TRUE(next.has_value());
    SubscriptionTables again;
    SubscriptionKeys keys;
    EnterLoadedTree(*next, again, keys);
    // Feed 2 is back in the table although it was removed before the save, because its count was
    // still in the file.
    EXPECT_EQ(again.unread.Keys(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(again.unread.Get("1"), 0);
    EXPECT_EQ(again.unread.Get("2"), 0);
    EXPECT_EQ(again.unread.Get("3"), 12);
}

TEST_F(SubscriptionTreeState, SetsTheStoredCredentialsFromTheTablesAndLeavesHalfCredentialsAlone) {
    Start("feeds_credentials.xml");
    // Feed 1 has a complete pair in the file; both halves are replaced where they stand, ahead of
    // `lastupdate`.
    tables.usernames.Set("1", "marie.d");
    tables.passwords.Set("1", "bm91dmVhdQ==");
    ASSERT_EQ(SaveTreeState(file(), {}, tables), SubscriptionEdit::Written);

    // Each expected text runs on into `lastupdate`, so an attribute slipped in between would break
    // the match. Feeds 2 and 3 keep their single half, and feed 4, without credentials, gains
    // none.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", R"( username="marie.d" password="bm91dmVhdQ==" lastupdate=")"},
        {"2", R"( cache="-7" username="paul" lastupdate=")"},
        {"3", R"( cache="-7" password="c2VjcmV0" lastupdate=")"},
        {"4", R"( cache="-7" lastupdate=")"},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_NE(element(key).find(expected), std::string::npos) << element(key);
    }
}

TEST_F(SubscriptionTreeState, KeepsUnchangedCredentialsAsTheyWere) {
    Start("feeds_credentials.xml");
    ASSERT_EQ(SaveTreeState(file(), {}, tables), SubscriptionEdit::Written);
    EXPECT_NE(element("1").find(R"( username="marie" password="c2VjcmV0" )"), std::string::npos);
}

TEST_F(SubscriptionTreeState, WritesEachFolderOpenOrClosedAndKeepsTheFoldersItIsNotTold) {
    Start("feeds_folders_visible.xml");
    // The flag is true for an open folder and becomes `visible="1"`. Folders 7 and 9 are left out
    // of the list on purpose, to see that their stored state remains.
    ASSERT_EQ(SaveTreeState(file(), {{"1", false}, {"3", true}, {"5", false}, {"8", true}}, tables),
              SubscriptionEdit::Written);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", R"(<dir name="Ouvert" key="1" visible="0">)"},
        {"3", R"(<dir name="Fermé" key="3" visible="1">)"},
        {"5", R"(<dir name="Sans visible" key="5" visible="0">)"},
        {"7", R"(<dir name="Vide dedans" key="7" visible="1">)"},
        {"8", R"(<dir name="Vide" key="8" visible="1"/>)"},
        {"9", R"(<dir name="Fermé au-dessus" key="9" visible="0">)"},
    };
    for (const auto& [key, expected] : cases) {
        // Compares the start alone, since the text of a folder goes on with the elements inside
        // it.
        EXPECT_EQ(element(key).substr(0, expected.size()), expected) << key;
    }
}

TEST_F(SubscriptionTreeState, LeavesTheElementsLeftOutOfTheTreeUntouched) {
    Start("feeds_damaged_keys.xml");
    // Key 1 belongs to two feeds in this file. The new credentials are for the one in the tree;
    // the second feed must keep its own "u" and "p".
    tables.usernames.Set("1", "autre");
    tables.passwords.Set("1", "YXV0cmU=");
    ASSERT_EQ(SaveTreeState(file(), {{"2", false}}, tables), SubscriptionEdit::Written);
    const std::string saved = bytes();
    for (
        const char* kept : {
            R"(<feed name="Doublon" url="http://a.example/doublon" key="1" ttl="5" username="u" password="p"/>)",
            R"(<dir name="Dossier doublon" key="2" visible="1">)",
            R"(<feed name="Caché" url="http://a.example/9" key="9"/>)",
            R"(<feed name="Sans clé" url="http://a.example/x"/>)",
            R"(<feed name="Zéro devant" url="http://a.example/w" key="007"/>)",
        }) {
        EXPECT_NE(saved.find(kept), std::string::npos) << kept;
    }
    // Folder key 2 is doubled as well: the first folder is closed, while the duplicate in the list
    // above stays open.
    EXPECT_NE(saved.find(R"(<dir name="Dossier" key="2" visible="0">)"), std::string::npos);
}

TEST(SubscriptionTreeStateOfAnUnusableFile, WritesNothing) {
    for (const char* fixture : {"feeds_not_xml.xml", "feeds_wrong_root.xml"}) {
        test::TemporaryDirectory dir;
        const std::optional<std::string> original = ReadWholeFile(test::FeedFixture(fixture));
        ASSERT_TRUE(original.has_value());
        ASSERT_TRUE(WriteWholeFile(dir / "feeds.xml", *original));
        SubscriptionTables tables;
        // There is something to write for both a feed and a folder, so an unchanged file comes
        // from the refusal and not from a lack of changes.
        tables.updatettl.Set("1", "5");
        EXPECT_EQ(SaveTreeState(dir / "feeds.xml", {{"1", true}}, tables), SubscriptionEdit::FileUnusable);
        EXPECT_EQ(ReadWholeFile(dir / "feeds.xml"), original) << fixture;
    }
    // Where there is no feeds.xml at all, the save must not create one from the tables.
    test::TemporaryDirectory empty;
    EXPECT_EQ(SaveTreeState(empty / "feeds.xml", {}, SubscriptionTables{}), SubscriptionEdit::FileUnusable);
    EXPECT_FALSE(std::filesystem::exists(empty / "feeds.xml"));
}

#ifndef _WIN32
TEST_F(SubscriptionTreeState, LeavesTheFileReadableByItsOwnerAlone) {
    Start("feeds_credentials.xml");
    // Starts with read and write for the group and read for others, so the test fails if the save
    // simply carries the old mode over. The file can hold stored credentials.
    ASSERT_EQ(::chmod(file().c_str(), 0664), 0);
    ASSERT_EQ(SaveTreeState(file(), {}, tables), SubscriptionEdit::Written);
    struct stat status {};
    ASSERT_EQ(::stat(file().c_str(), &status), 0);
    // The mask drops the file type bits that `st_mode` also holds, leaving the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600U);
}
#endif

} // namespace
} // namespace tamsik
