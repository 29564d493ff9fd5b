/*
 * Checks how the folder of a synchronised account, a `syncdir` element, lives in feeds.xml beside
 * ordinary folders and feeds. Each test starts from a fresh copy of one fixture, runs edits on the
 * file and reads the result back as a short text of the tree or as a single element. The account's
 * folder goes by the key "sync" in lookups and edits. The tests also hold that edits elsewhere
 * leave an unknown element as it was, and that keys inside skipped parts stay taken.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedFixtures.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/core/SubscriptionEdits.h"
#include "subscriptions/core/SubscriptionElements.h"
#include "subscriptions/core/SubscriptionFile.h"
#include "subscriptions/core/SubscriptionKeys.h"
#include "subscriptions/core/SubscriptionTables.h"
#include "subscriptions/core/SubscriptionTreeState.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

constexpr LocalDateTime kNow{2024, 3, 5, 14, 7, 9};

// The tree as keys, the account's folder marked with "*": "1 sync*[3[4] 5]".
std::string Shape(const std::vector<SubscriptionNode>& nodes) {
    std::string shape;
    for (const SubscriptionNode& node : nodes) {
        // The separator depends on the text built so far at this level, so a nested call starts
        // without a space: folder 3 holding 4 gives "3[4]". A folder without children looks like a
        // feed here.
        shape += (shape.empty() ? "" : " ") + node.key + (node.syncAccount ? "*" : "");
        if (node.isFolder() && !node.children.empty()) {
            shape += "[" + Shape(node.children) + "]";
        }
    }
    return shape;
}

// Searches depth first and returns a pointer into the given nodes, which stays good only as long
// as they live. Null means that the key is not in the tree.
const SubscriptionNode* FindNode(const std::vector<SubscriptionNode>& nodes, const std::string& key) {
    for (const SubscriptionNode& node : nodes) {
        if (node.key == key) {
            return &node;
        }
        if (const SubscriptionNode* inside = FindNode(node.children, key)) {
            return inside;
        }
    }
    return nullptr;
}

// The text between the first `<name` and its closing tag, as the file holds it.
std::string ElementText(const std::string& bytes, const std::string& name) {
    // When the opening tag is not found, the second search starts past the end and finds nothing
    // either, so both cases end in "(none)". The result stops before the first closing tag of that
    // name.
    const std::size_t start = bytes.find("<" + name);
    const std::size_t end = bytes.find("</" + name + ">", start);
    return start == std::string::npos || end == std::string::npos ? "(none)"
                                                                  : bytes.substr(start, end - start);
}

class SyncAccountFile : public ::testing::Test {
protected:
    void SetUp() override { Write(Fixture()); }

    static std::string Fixture() {
        return ReadWholeFile(test::FeedFixture("feeds_sync_account.xml")).value_or("(no fixture)");
    }
    void Write(const std::string& bytes) const { ASSERT_TRUE(WriteWholeFile(file(), bytes)); }
    std::filesystem::path file() const { return m_dir / "feeds.xml"; }
    std::filesystem::path dataDirectory() const { return m_dir.path(); }
    std::string bytes() const { return ReadWholeFile(file()).value_or("(no file)"); }

    SubscriptionFileContent content() const {
        // A file that fails to load gives empty content, so its shape is an empty text and the
        // comparison fails instead of the program.
        return LoadSubscriptionFile(file(), kNow).value_or(SubscriptionFileContent{});
    }
    std::string shape() const { return Shape(content().nodes); }

    // The element as the file now holds it, attributes in their order.
    std::string element(const std::string& key) const {
        const std::optional<SubscriptionXml> xml = LoadSubscriptionXml(file());
        xmlNode* found = xml ? FindNodeByKey(key, xml->favoris) : nullptr;
        return found == nullptr ? "(none)" : SerializeElement(xml->doc.get(), found);
    }

    // An empty stream id stands for an ordinary subscription, one that does not belong to the
    // account.
    static SubscriptionNode AccountSubscription(const std::string& key, const std::string& streamId) {
        SubscriptionNode node;
        node.key = key;
        node.name = "Neuf";
        node.streamId = streamId;
        node.settings.url = "http://neuf.example/rss";
        node.settings.ttl = "60";
        node.settings.cache = "-7";
        return node;
    }

private:
    test::TemporaryDirectory m_dir;
};

TEST_F(SyncAccountFile, TheFirstSyncdirAtTheTopIsTheAccountsFolderWithItsLabelsAndStreamIds) {
    const SubscriptionFileContent loaded = content();
    EXPECT_EQ(Shape(loaded.nodes), "1 sync*[3[4] 5] 2[6]")
        << "a syncdir inside a folder and a second one are no part of the tree";
    const SubscriptionNode* account = FindNode(loaded.nodes, "sync");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->name, "rss.example.org");
    EXPECT_FALSE(account->expanded) << "stored closed";
    EXPECT_FALSE(FindNode(loaded.nodes, "3")->syncAccount) << "a label is an ordinary folder";
    EXPECT_EQ(FindNode(loaded.nodes, "4")->streamId, "feed/12");
    EXPECT_EQ(FindNode(loaded.nodes, "5")->streamId, "feed/13");
    EXPECT_EQ(FindNode(loaded.nodes, "6")->streamId, "");
    EXPECT_EQ(FindNode(loaded.nodes, "4")->settings.unread, 2);

    SubscriptionTables tables;
    SubscriptionKeys keys;
    EnterLoadedTree(loaded, tables, keys);
    // Folders get no entry here: key 3 and "sync" are absent, and so is whatever sits in the
    // left-out syncdirs. Feeds 1 and 6 have no stream id and therefore no entry in the next table.
    EXPECT_EQ(tables.updatettl.Keys(), (std::vector<std::string>{"1", "4", "5", "6"}));
    EXPECT_EQ(tables.streamIds.Keys(), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(tables.streamIds.Get("5"), "feed/13");
    // The tree itself ends at 6, so a count made from the loaded nodes alone would give out 7, a
    // key already used in the file.
    EXPECT_EQ(keys.NextKey(), 9) << "the keys of the left-out syncdirs stay taken";
}

// Older versions know `dir` and `feed` alone: to them a syncdir is what any unknown element is to
// this one. Each edit loads the document and writes it back whole, so an unknown element and
// everything inside it come back as they were, and the keys inside it are never given out.
TEST_F(SyncAccountFile, AnUnknownElementIsSkippedWholeAndEveryEditOfAnotherNodeLeavesItAsItWas) {
    std::string older = Fixture();
    // Renames the opening and closing tags alike. The search goes on from the place just replaced,
    // and it ends because the new name does not contain the old one; 7 is the length of "syncdir".
    for (std::size_t at = older.find("syncdir"); at != std::string::npos; at = older.find("syncdir", at)) {
        older.replace(at, 7, "compte");
    }
    struct Case {
        const char* what;
        const char* elementName; // the element kept as it was
        std::string file;
    };
    const std::vector<Case> cases = {{"as an older version sees it", "compte", older},
                                     {"as this version sees it", "syncdir", Fixture()}};
    using Edit = std::function<SubscriptionEdit(const std::filesystem::path&)>;
    // One edit of each kind, all aimed at nodes outside the kept element, behind a common
    // signature so that the loop can run each of them on both files.
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"new subscription",
         [](const std::filesystem::path& path) {
             SubscriptionNode node = AccountSubscription("20", "");
             return AddFeedElement(path, "2", node);
         }},
        {"new folder",
         [](const std::filesystem::path& path) { return AddFolderElement(path, "", "21", "N"); }},
        {"deleted subscription",
         [](const std::filesystem::path& path) { return RemoveSubscriptionElement(path, "1"); }},
        {"deleted folder",
         [](const std::filesystem::path& path) { return RemoveFolderElement(path, "2").result; }},
        {"moved subscription",
         [](const std::filesystem::path& path) {
             return MoveSubscriptionElement(path, "6", {DropPlace::BeforeSubscription, "1"});
         }},
        {"state at shutdown",
         [](const std::filesystem::path& path) {
             // The tables know feed 1 alone, so the save meets feeds, inside the kept element and
             // outside it, for which it has no values.
             SubscriptionTables tables;
             SubscriptionNode node = AccountSubscription("1", "");
             tables.Enter(node);
             return SaveTreeState(path, {{"2", false}}, tables);
         }},
    };
    for (const Case& c : cases) {
        // With the renamed element the account must vanish from the tree altogether. For the other
        // file the previous test already checks the tree.
        if (std::string(c.elementName) == "compte") {
            Write(c.file);
            const SubscriptionFileContent loaded = content();
            EXPECT_EQ(Shape(loaded.nodes), "1 2[6]") << c.what << ": skipped whole";
            SubscriptionTables tables;
            SubscriptionKeys keys;
            EnterLoadedTree(loaded, tables, keys);
            EXPECT_EQ(keys.NextKey(), 9) << c.what << ": the keys inside it are not given out";
        }
        for (const auto& [what, edit] : edits) {
            // Restores the file before each edit, so that one edit cannot hide or cause a change
            // seen after another.
            Write(c.file);
            const std::string before = ElementText(bytes(), c.elementName);
            ASSERT_EQ(edit(file()), SubscriptionEdit::Written) << c.what << ", " << what;
            EXPECT_EQ(ElementText(bytes(), c.elementName), before) << c.what << ", " << what;
            // Without this, an element not found before and after would compare equal as "(none)"
            // and the test would pass for nothing.
            EXPECT_NE(before, "(none)");
        }
    }
}

TEST_F(SyncAccountFile, AccountEditsWriteTheSyncdirItsLabelsAndItsSubscriptionsWithTheirStreamIds) {
    // The fixture already has an account folder, and a different name does not make room for a
    // second one.
    EXPECT_EQ(AddSyncFolderElement(file(), "autre.example"), SubscriptionEdit::Unchanged)
        << "one account's folder";
    ASSERT_EQ(AddFeedElement(file(), "sync", AccountSubscription("9", "feed/40")), SubscriptionEdit::Written);
    EXPECT_EQ(element("9"), R"(<feed name="Neuf" url="http://neuf.example/rss" key="9" streamid="feed/40" )"
                            R"(ttl="60" cache="-7"/>)");
    ASSERT_EQ(AddFolderElement(file(), "sync", "10", "Science"), SubscriptionEdit::Written);
    ASSERT_EQ(MoveSubscriptionElement(file(), "5", {DropPlace::IntoFolder, "10"}), SubscriptionEdit::Written);
    ASSERT_EQ(MoveSubscriptionElement(file(), "4", {DropPlace::IntoFolder, "sync"}),
              SubscriptionEdit::Written);
    // Traced from "3[4] 5": feed 9 and folder 10 are appended, 5 moves into 10, and 4 leaves 3 for
    // the end of the account's folder, giving "3 9 10[5] 4". Folder 3 stays although it is now
    // empty.
    EXPECT_EQ(shape(), "1 sync*[3 9 10[5] 4] 2[6]");
    ASSERT_EQ(RenameElement(file(), "4", "Rouille & co"), SubscriptionEdit::Written);
    ASSERT_EQ(RenameElement(file(), "10", "Sciences"), SubscriptionEdit::Written);
    ASSERT_EQ(ReaddressSubscriptionElement(file(), "4", "http://rust.example/atom"),
              SubscriptionEdit::Written);
    EXPECT_EQ(ReaddressSubscriptionElement(file(), "10", "http://x.example/"), SubscriptionEdit::NodeMissing)
        << "a folder has no address";
    // The ampersand is escaped in the file. The new name and address replace the old values in
    // place, and the stream id and unread count stay with the feed.
    EXPECT_EQ(element("4"), R"(<feed name="Rouille &amp; co" url="http://rust.example/atom" key="4" )"
                            R"(streamid="feed/12" ttl="60" cache="-7" unread="2"/>)");
    EXPECT_EQ(FindNode(content().nodes, "10")->name, "Sciences");

    SubscriptionTables tables;
    ASSERT_EQ(SaveTreeState(file(), {{"sync", true}}, tables), SubscriptionEdit::Written);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(element("sync").rfind(R"(<syncdir name="rss.example.org" visible="1">)", 0), 0U)
        << element("sync");

    const FolderRemoval removal = RemoveFolderElement(file(), "sync");
    ASSERT_EQ(removal.result, SubscriptionEdit::Written);
    // Feeds at any depth below the folder are listed, in the order of the file; the label folders
    // 3 and 10 are not.
    EXPECT_EQ(removal.subscriptionKeys, (std::vector<std::string>{"9", "5", "4"}));
    EXPECT_NE(bytes().find("second.example"), std::string::npos) << "the left-out syncdirs stay";
    EXPECT_EQ(shape(), "1 2[6] sync*[7]") << "the next syncdir at the top is the account's folder now";
    EXPECT_EQ(AddSyncFolderElement(file(), "rss.example.org"), SubscriptionEdit::Unchanged);

    // Once this second one is gone too, a syncdir nested in a folder does not count as the
    // account's, so a new one can be added.
    ASSERT_EQ(RemoveFolderElement(file(), "sync").result, SubscriptionEdit::Written);
    ASSERT_EQ(AddSyncFolderElement(file(), "rss.example.org"), SubscriptionEdit::Written);
    EXPECT_EQ(element("sync"), R"(<syncdir name="rss.example.org" visible="1"/>)");
    EXPECT_EQ(shape(), "1 2[6] sync*");
}

TEST_F(SyncAccountFile, AnAccountSubscriptionsCacheFileStartsAsAChannelWithoutItems) {
    std::filesystem::create_directories(dataDirectory() / "feeds");
    ASSERT_TRUE(CreateEmptyCacheFile(dataDirectory(), "4", "Rouille & <co>", "http://rust.example/?a=1&b=2"));
    // As part of a path this key would lead out of the directory, so it must be refused.
    EXPECT_FALSE(CreateEmptyCacheFile(dataDirectory(), "../4", "x", "y"));
    FeedDocument document;
    ASSERT_EQ(document.load(CacheFilePath(dataDirectory(), "4")), FeedLoad::Loaded);
    // The title comes back with its markup characters, so they have to be escaped when the cache
    // file is written; raw, they would break the document.
    EXPECT_EQ(document.title(), "Rouille & <co>");
    EXPECT_EQ(document.itemCount(), 0);
}

} // namespace
} // namespace tamsik
