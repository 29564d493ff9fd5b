/*
 * Tests reading the subscription file into a tree of nodes, and entering that tree into the tables
 * and the key allocator. Most tests load a fixture at a fixed moment and compare nodes, settings
 * and the lists of skipped and reserved keys. EnterLoadedTree is then run where the order of the
 * tables or the next free key matters. Files that are missing, not XML or without the expected
 * root must give no content at all.
 */
#include "subscriptions/core/SubscriptionFile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedFixtures.h"
#include "subscriptions/core/SubscriptionKeys.h"
#include "subscriptions/core/SubscriptionTables.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

using Keys = std::vector<std::string>;

// The loader uses this moment for subscriptions without a last update.
constexpr LocalDateTime kLoadMoment{2024, 3, 5, 14, 7, 9};
// The same moment as the loader writes it: day, month and year, each part filled up with zeros.
// The two constants must be changed together.
constexpr std::string_view kLoadMomentText = "05/03/2024 14:07:09";

// Uses EXPECT because ASSERT needs a function returning void. After a failure the caller goes on
// with empty content, so tests check a size or a pointer before they use a node.
SubscriptionFileContent Load(const std::string& fixture) {
    std::optional<SubscriptionFileContent> content =
        LoadSubscriptionFile(test::FeedFixture(fixture), kLoadMoment);
    EXPECT_TRUE(content.has_value()) << fixture;
    return content.value_or(SubscriptionFileContent{});
}

// Searches depth first in document order and returns the first match, or null. The pointer leads
// into the caller's vector, so the loaded content must outlive it.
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

// Keeps the stored attribute apart from the state derived from it: visible is what the file says,
// or nothing, and expanded is what the loader makes of it.
struct FolderCase {
    const char* key;
    const char* name;
    std::optional<std::string> visible;
    bool expanded;
};

TEST(SubscriptionFileLoading, OpensAFolderHoldingASubscriptionAtAnyDepthUnlessItIsStoredClosed) {
    const SubscriptionFileContent content = Load("feeds_folders_visible.xml");
    // Folder 7 is stored open but holds just the empty folder 8, so it stays closed. Folder 5 has
    // no attribute and opens because of its subscription. Folder 10 opens although folder 9 around
    // it is closed: a closed parent does not affect the folders inside.
    const std::vector<FolderCase> cases = {
        {"1", "Ouvert", "1", true},
        {"3", "Fermé", "0", false},
        {"5", "Sans visible", std::nullopt, true},
        {"7", "Vide dedans", "1", false},
        {"8", "Vide", "1", false},
        {"9", "Fermé au-dessus", "0", false},
        {"10", "Ouvert dedans", "1", true},
        {"12", "Ouvert au-dessus", "1", true},
        {"13", "Fermé dedans", "0", false},
    };
    for (const FolderCase& c : cases) {
        const SubscriptionNode* folder = FindNode(content.nodes, c.key);
        ASSERT_NE(folder, nullptr) << c.key;
        EXPECT_TRUE(folder->isFolder()) << c.key;
        EXPECT_EQ(folder->name, c.name) << c.key;
        EXPECT_EQ(folder->visible, c.visible) << c.key;
        EXPECT_EQ(folder->expanded, c.expanded) << c.name;
    }
    EXPECT_TRUE(content.rootExpanded);
}

TEST(SubscriptionFileLoading, KeepsDocumentOrderAtEveryLevel) {
    const SubscriptionFileContent content = Load("feeds_folders_visible.xml");
    Keys top;
    for (const SubscriptionNode& node : content.nodes) {
        top.push_back(node.key);
    }
    EXPECT_EQ(top, (Keys{"1", "3", "5", "7", "9", "12"}));
    const SubscriptionNode* nested = FindNode(content.nodes, "11");
    ASSERT_NE(nested, nullptr);
    EXPECT_FALSE(nested->isFolder());
    EXPECT_EQ(nested->name, "D");
    EXPECT_EQ(nested->settings.url, "http://a.example/d");
    // Folders and subscriptions share one range of keys, so both kinds are reserved.
    EXPECT_EQ(content.reservedKeys,
              (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_TRUE(content.skippedKeys.empty());
}

struct SettingsCase {
    const char* key;
    SubscriptionSettings settings;
};

TEST(SubscriptionFileLoading, FillsMissingIntervalCachePeriodAndLastUpdate) {
    const SubscriptionFileContent content = Load("feeds_feed_attributes.xml");
    const std::string now(kLoadMomentText);
    // Subscription 1 has nothing but its address and receives 60, -7 and the load moment. The date
    // of subscription 3, "7/9/2002 2:00:01", has no leading zeros and must be kept as written, not
    // reformatted.
    const std::vector<SettingsCase> cases = {
        {"1", {"http://a.example/nu", "60", "-7", now, std::nullopt, "", "", std::nullopt}},
        {"2",
         {"http://a.example/complet", "30", "14", "07/09/2002 02:00:01", std::nullopt, "", "", std::nullopt}},
        {"3",
         {"http://a.example/ancien", "60", "-7", "7/9/2002 2:00:01", std::nullopt, "", "", std::nullopt}},
        {"4", {"", "60", "-7", now, std::nullopt, "", "", std::nullopt}},
    };
    ASSERT_EQ(content.nodes.size(), cases.size());
    for (const SettingsCase& c : cases) {
        const SubscriptionNode* node = FindNode(content.nodes, c.key);
        ASSERT_NE(node, nullptr) << c.key;
        EXPECT_EQ(node->settings, c.settings) << c.key;
    }
    EXPECT_EQ(FindNode(content.nodes, "4")->name, "") << "a subscription without a name still loads";
}

TEST(SubscriptionFileLoading, TakesCredentialsOnlyWhenBothUserNameAndPasswordAreThere) {
    const SubscriptionFileContent content = Load("feeds_credentials.xml");
    // Just the first row has both parts; the others must end up without credentials, not with
    // half-filled ones.
    const std::vector<std::pair<std::string, std::optional<SubscriptionCredentials>>> cases = {
        {"1", SubscriptionCredentials{"marie", "c2VjcmV0"}},
        {"2", std::nullopt},
        {"3", std::nullopt},
        {"4", std::nullopt},
    };
    for (const auto& [key, credentials] : cases) {
        const SubscriptionNode* node = FindNode(content.nodes, key);
        ASSERT_NE(node, nullptr) << key;
        EXPECT_EQ(node->settings.credentials, credentials) << key;
    }
}

TEST(SubscriptionFileLoading, LeavesOutLaterDuplicatesAndInvalidKeysButReservesEveryKeyTheFileHolds) {
    const SubscriptionFileContent content = Load("feeds_damaged_keys.xml");
    ASSERT_EQ(content.nodes.size(), 3U);
    EXPECT_EQ(content.nodes[0].name, "Premier");
    EXPECT_EQ(content.nodes[1].name, "Dossier");
    ASSERT_EQ(content.nodes[1].children.size(), 1U);
    EXPECT_EQ(content.nodes[1].children[0].name, "Dedans");
    EXPECT_EQ(content.nodes[2].name, "Dernier");
    EXPECT_EQ(FindNode(content.nodes, "9"), nullptr) << "the content of a left-out folder stays out with it";

    // Listed in document order, repeated keys as well as invalid ones. "007" is refused for its
    // leading zeros, and 40000 is beyond 32767, the largest value of the 16-bit key type.
    EXPECT_EQ(content.skippedKeys, (Keys{"1", "2", "", "abc", "0", "007", "40000"}));
    // Holds each valid key as often as it occurs, so 1 and 2 appear twice. The 9 comes from inside
    // the left-out folder.
    EXPECT_EQ(content.reservedKeys, (std::vector<std::int16_t>{1, 1, 2, 3, 2, 9, 4}));

    SubscriptionTables tables;
    SubscriptionKeys keys;
    EnterLoadedTree(content, tables, keys);
    // With 1, 2, 3, 4 and 9 reserved, 5 is the smallest number left.
    EXPECT_EQ(keys.NextKey(), 5) << "9, hidden in the left-out folder, is not given out again";
    // The later element with key 1 has an interval of 5 and a user name. Finding 60 here and no
    // user name below shows that it did not overwrite the first.
    EXPECT_EQ(tables.updatettl.Get("1"), "60") << "the tables hold the first subscription with key 1";
    EXPECT_FALSE(tables.usernames.Contains("1"));
}

TEST(SubscriptionFileLoading, EntersEverySubscriptionInDocumentOrderAndComputesTheNextKey) {
    SubscriptionTables tables;
    SubscriptionKeys keys;
    EnterLoadedTree(Load("feeds_folders_visible.xml"), tables, keys);
    // Folder keys are missing from the tables, which hold subscriptions alone, but they still
    // count for the next key: 1 to 14 are taken, so 15 follows.
    EXPECT_EQ(tables.updatettl.Keys(), (Keys{"2", "4", "6", "11", "14"}));
    EXPECT_EQ(tables.havecache.Keys(), tables.updatettl.Keys());
    EXPECT_EQ(tables.updatedate.Get("11"), kLoadMomentText);
    EXPECT_TRUE(tables.usernames.empty());
    EXPECT_EQ(keys.NextKey(), 15);
}

TEST(SubscriptionFileLoading, AnEmptyTreeGivesTheRootAloneAndKeyOne) {
    test::TemporaryDirectory dir;
    ASSERT_TRUE(
        WriteWholeFile(dir / "feeds.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<favoris/>\n"));
    const std::optional<SubscriptionFileContent> content =
        LoadSubscriptionFile(dir / "feeds.xml", kLoadMoment);
    ASSERT_TRUE(content.has_value());
    EXPECT_TRUE(content->nodes.empty());
    // Like any folder, the root opens only when there is a subscription somewhere below it.
    EXPECT_FALSE(content->rootExpanded);
    SubscriptionTables tables;
    SubscriptionKeys keys;
    EnterLoadedTree(*content, tables, keys);
    EXPECT_EQ(keys.NextKey(), 1);
}

TEST(SubscriptionFileLoading, GivesNothingForAFileThatIsMissingNotXmlOrWithoutFavoris) {
    // The three fixtures fail at different steps: opening the file, parsing it, and finding the
    // root element.
    for (const char* fixture : {"feeds_absent.xml", "feeds_not_xml.xml", "feeds_wrong_root.xml"}) {
        EXPECT_FALSE(LoadSubscriptionFile(test::FeedFixture(fixture), kLoadMoment).has_value()) << fixture;
    }
}

} // namespace
} // namespace tamsik
