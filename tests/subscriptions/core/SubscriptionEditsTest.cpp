/*
 * Tests the edits of the subscription file: adding, deleting and moving subscriptions and folders
 * directly in the XML on disk. The usual pattern is to restore a known tree, run one edit, check
 * its result code, and then load the file again to compare the tree, an element's text or the raw
 * bytes. Further tests cover edits that must be refused, files that cannot be used, and damaged
 * files whose odd elements must survive. Unread counts passed along with an edit are checked after
 * a reload too.
 */
#include "subscriptions/core/SubscriptionEdits.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedFixtures.h"
#include "subscriptions/core/SubscriptionElements.h"
#include "subscriptions/core/SubscriptionFile.h"
#include "subscriptions/core/SubscriptionKeys.h"
#include "subscriptions/core/SubscriptionNew.h"
#include "subscriptions/core/SubscriptionPassword.h"
#include "subscriptions/core/SubscriptionTables.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"
#include "support/core/clsDES.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tamsik {
namespace {

// A fixed moment handed to the loader and to new subscriptions, so that no result depends on the
// clock.
constexpr LocalDateTime kNow{2024, 3, 5, 14, 7, 9};
// Goes into NewSubscriptionNode and later into DecipherPassword, so that both sides of the
// password round trip work with the same prefix.
constexpr std::string_view kPrefix = "##K8-Tr61";

// The tree as keys: "1 2[3 4[5]] 6" is subscription 1, then folder 2 holding subscription 3 and
// folder 4 (which holds 5), then subscription 6.
std::string Shape(const std::vector<SubscriptionNode>& nodes) {
    // Works by recursion: each node adds its key, after a blank unless it is the first of its
    // level, and a folder with children adds their shape in brackets. An empty folder shows its
    // key alone, so "1 2[4] 6" can also stand for a folder 4 with nothing in it.
    std::string shape;
    for (const SubscriptionNode& node : nodes) {
        shape += (shape.empty() ? "" : " ") + node.key;
        if (node.isFolder() && !node.children.empty()) {
            shape += "[" + Shape(node.children) + "]";
        }
    }
    return shape;
}

// Gives each test a private copy of the fixture tree "1 2[3 4[5]] 6" and three views of the file
// after an edit: its bytes, the loaded tree, and a single element.
class SubscriptionFileEditing : public ::testing::Test {
protected:
    // Overwrites the file with the fixture, so tests that loop over cases call it again to undo
    // the previous case. A failed ASSERT in such a direct call leaves SetUp alone, not the calling
    // test.
    void SetUp() override {
        const std::optional<std::string> fixture = ReadWholeFile(test::FeedFixture("feeds_edit_tree.xml"));
        ASSERT_TRUE(fixture.has_value());
        ASSERT_TRUE(WriteWholeFile(file(), *fixture));
    }

    std::filesystem::path file() const { return m_dir / "feeds.xml"; }
    // The substitute text makes a missing file show up as a readable mismatch.
    std::string bytes() const { return ReadWholeFile(file()).value_or("(no file)"); }

    // Goes through the real loader, so an expected shape also proves that the edited file still
    // loads.
    std::string shape() const {
        const std::optional<SubscriptionFileContent> content = LoadSubscriptionFile(file(), kNow);
        return content ? Shape(content->nodes) : "(unusable)";
    }

    // The element as the file now holds it, attributes in their order.
    std::string element(const std::string& key) const {
        // The node found belongs to the document held by xml, so it has to be turned into text
        // before xml goes out of scope.
        const std::optional<SubscriptionXml> xml = LoadSubscriptionXml(file());
        xmlNode* found = xml ? FindNodeByKey(key, xml->favoris) : nullptr;
        return found == nullptr ? "(none)" : SerializeElement(xml->doc.get(), found);
    }

    // Being static, it can be called from the lambdas below that capture nothing. With the default
    // user name and password the new element carries neither attribute. The cipher object is made
    // anew on each call, so nothing carries over from one subscription to the next.
    static SubscriptionNode Subscribing(const std::string& key, const std::string& username = "",
                                        const std::string& password = "") {
        clsDES DESCrypt;
        return NewSubscriptionNode({key, "Sept", "http://b.example/7", "30", username, password}, kNow,
                                   DESCrypt, kPrefix);
    }

private:
    test::TemporaryDirectory m_dir;
};

// Serves new subscriptions and new folders alike: both get key 7 and must land in the same place.
struct ParentCase {
    const char* parentKey;
    const char* shape;
};

// An empty parent key and "root" both mean the top level. Folder 4 lies inside folder 2, so the
// last row also proves that the parent is looked for at any depth.
const std::vector<ParentCase> kParentCases = {
    {"", "1 2[3 4[5]] 6 7"},
    {"root", "1 2[3 4[5]] 6 7"},
    {"2", "1 2[3 4[5] 7] 6"},
    {"4", "1 2[3 4[5 7]] 6"},
};

TEST_F(SubscriptionFileEditing, ANewSubscriptionGoesToTheEndOfItsFolderWithItsAttributesInOrder) {
    for (const ParentCase& c : kParentCases) {
        // Without a fresh file, key 7 would still be in use from the row before and the edit would
        // be refused.
        SetUp();
        EXPECT_EQ(AddFeedElement(file(), c.parentKey, Subscribing("7")), SubscriptionEdit::Written);
        EXPECT_EQ(shape(), c.shape) << '"' << c.parentKey << '"';
        EXPECT_EQ(element("7"),
                  R"(<feed name="Sept" url="http://b.example/7" key="7" ttl="30" cache="-7"/>)");
    }
}

TEST_F(SubscriptionFileEditing, ANewProtectedSubscriptionStoresItsUserNameAndAPasswordThatDeciphersBack) {
    ASSERT_EQ(AddFeedElement(file(), "", Subscribing("7", "marie", "s3cret é")), SubscriptionEdit::Written);
    const std::string stored = element("7");
    // Everything up to the opening quote of the password is predictable; the ciphered text after
    // it is cut out and checked by deciphering.
    const std::string head =
        R"(<feed name="Sept" url="http://b.example/7" key="7" ttl="30" cache="-7" username="marie" password=")";
    // Has to stop the test on a mismatch, because the cut below counts from the end of this head.
    ASSERT_EQ(stored.substr(0, head.size()), head);
    // The 3 stands for the closing quote, slash and angle bracket that end the element; what lies
    // between the head and those three characters is the stored password.
    const std::string password = stored.substr(head.size(), stored.size() - head.size() - 3);
    EXPECT_EQ(stored.substr(stored.size() - 3), "\"/>");
    EXPECT_EQ(bytes().find("s3cret"), std::string::npos) << "never in the clear";

    clsDES another; // as after a restart
    EXPECT_EQ(DecipherPassword(another, kPrefix, "7", password), "s3cret é");
    const std::optional<SubscriptionFileContent> reloaded = LoadSubscriptionFile(file(), kNow);
    ASSERT_TRUE(reloaded.has_value());
    // Loading hands the password over as stored, still ciphered; deciphering is a separate step.
    EXPECT_EQ(reloaded->nodes.back().settings.credentials, (SubscriptionCredentials{"marie", password}));
}

TEST_F(SubscriptionFileEditing, ANewFolderGoesToTheEndOfItsParentShownOpen) {
    for (const ParentCase& c : kParentCases) {
        SetUp();
        EXPECT_EQ(AddFolderElement(file(), c.parentKey, "7", "Nouveau"), SubscriptionEdit::Written);
        EXPECT_EQ(shape(), c.shape) << '"' << c.parentKey << '"';
        // The visible="1" is what makes the folder open once it holds a subscription.
        EXPECT_EQ(element("7"), R"(<dir name="Nouveau" key="7" visible="1"/>)");
    }
}

TEST_F(SubscriptionFileEditing, DeletingAFolderRemovesEverySubscriptionInsideAndReportsTheirKeys) {
    // The reported keys are those of subscriptions alone, in document order and from every depth.
    // Deleting folder 2 reports 3 and 5 but not the inner folder 4, although that goes too.
    struct Case {
        const char* key;
        std::vector<std::string> subscriptions;
        const char* shape;
    };
    const std::vector<Case> cases = {
        {"2", {"3", "5"}, "1 6"},
        {"4", {"5"}, "1 2[3] 6"},
    };
    for (const Case& c : cases) {
        SetUp();
        const FolderRemoval removal = RemoveFolderElement(file(), c.key);
        EXPECT_EQ(removal.result, SubscriptionEdit::Written) << c.key;
        EXPECT_EQ(removal.subscriptionKeys, c.subscriptions) << c.key;
        EXPECT_EQ(shape(), c.shape) << c.key;
    }
}

TEST_F(SubscriptionFileEditing, DeletingASubscriptionRemovesItsElementAlone) {
    EXPECT_EQ(RemoveSubscriptionElement(file(), "3"), SubscriptionEdit::Written);
    EXPECT_EQ(shape(), "1 2[4[5]] 6");
    // Builds on the first deletion without a reset. Folder 4 loses its last subscription here and
    // must stay in the tree, empty.
    EXPECT_EQ(RemoveSubscriptionElement(file(), "5"), SubscriptionEdit::Written);
    EXPECT_EQ(shape(), "1 2[4] 6");
}

// For ToRoot the target is left empty, as the place alone says where the subscription goes.
struct MoveCase {
    const char* key;
    DropPlace place;
    const char* target;
    const char* shape;
};

TEST_F(SubscriptionFileEditing, ADroppedSubscriptionMovesNextToATargetSubscriptionIntoAFolderOrToTheRoot) {
    // Starting from "1 2[3 4[5]] 6", a drop next to a subscription also takes on that one's
    // folder: 1 before 5 ends up in folder 4. IntoFolder and ToRoot append at the end. The last
    // row moves 6 to where it already is, and that still counts as Written, unlike a drop on
    // itself.
    const std::vector<MoveCase> cases = {
        {"6", DropPlace::BeforeSubscription, "1", "6 1 2[3 4[5]]"},
        {"6", DropPlace::AfterSubscription, "1", "1 6 2[3 4[5]]"},
        {"1", DropPlace::AfterSubscription, "6", "2[3 4[5]] 6 1"},
        {"1", DropPlace::BeforeSubscription, "5", "2[3 4[1 5]] 6"},
        {"1", DropPlace::AfterSubscription, "5", "2[3 4[5 1]] 6"},
        {"5", DropPlace::BeforeSubscription, "3", "1 2[5 3 4] 6"},
        {"5", DropPlace::AfterSubscription, "6", "1 2[3 4] 6 5"},
        {"1", DropPlace::IntoFolder, "4", "2[3 4[5 1]] 6"},
        {"1", DropPlace::IntoFolder, "2", "2[3 4[5] 1] 6"},
        {"5", DropPlace::IntoFolder, "2", "1 2[3 4 5] 6"},
        {"5", DropPlace::ToRoot, "", "1 2[3 4] 6 5"},
        {"3", DropPlace::ToRoot, "", "1 2[4[5]] 6 3"},
        {"6", DropPlace::ToRoot, "", "1 2[3 4[5]] 6"},
    };
    for (const MoveCase& c : cases) {
        SetUp();
        EXPECT_EQ(MoveSubscriptionElement(file(), c.key, {c.place, c.target}), SubscriptionEdit::Written)
            << c.key << " to " << c.target;
        EXPECT_EQ(shape(), c.shape) << c.key << " to " << c.target;
    }
}

TEST_F(SubscriptionFileEditing, AMoveKeepsTheElementWholeAndTheFileIndented) {
    // Two moves on one file: the first empties folder 4, the second fills it again, so indentation
    // has to be right both where an element leaves and where one arrives.
    ASSERT_EQ(MoveSubscriptionElement(file(), "5", {DropPlace::AfterSubscription, "1"}),
              SubscriptionEdit::Written);
    ASSERT_EQ(MoveSubscriptionElement(file(), "6", {DropPlace::IntoFolder, "4"}), SubscriptionEdit::Written);
    // Compares the whole file byte by byte. The raw string must keep its tabs and its final line
    // break, since an editor that turns tabs into blanks would break the test.
    EXPECT_EQ(bytes(), R"(<?xml version="1.0" encoding="UTF-8"?>
<favoris>
	<feed name="Un" url="http://a.example/1" key="1" ttl="60" cache="-7"/>
	<feed name="Trois" url="http://a.example/3" key="5" ttl="60" cache="-7"/>
	<dir name="Dossier" key="2" visible="1">
		<feed name="Deux" url="http://a.example/2" key="3" ttl="60" cache="-7"/>
		<dir name="Sous-dossier" key="4" visible="0">
			<feed name="Quatre" url="http://a.example/4" key="6" ttl="60" cache="-7"/>
		</dir>
	</dir>
</favoris>
)");
}

using Edit = std::function<SubscriptionEdit(const std::filesystem::path&)>;

// The text names the edit in failure messages, as a std::function cannot be printed usefully.
struct NamedEdit {
    const char* what;
    Edit edit;
};

// Pairs an edit with the exact reason expected for its refusal, not merely the fact that it
// failed.
struct RefusedEdit {
    const char* what;
    Edit edit;
    SubscriptionEdit result;
};

TEST_F(SubscriptionFileEditing, EveryEditWritesTheKnownUnreadCountsAlongWithItsChange) {
    // Set out of document order on purpose, and with one count of 0, which is a known count and
    // must be written like the others. Subscription 6 gets none.
    UnreadCounts unread;
    unread.Set("1", 4);
    unread.Set("5", 0);
    unread.Set("3", 2);
    // The closures take no path: they capture the fixture and the counts by reference, and file()
    // is evaluated when they run.
    struct Case {
        const char* edit;
        std::function<SubscriptionEdit()> run;
        // What the file keeps, "key=count" in document order: the counts of the subscriptions left.
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"new subscription",
         [&] { return AddFeedElement(file(), "2", Subscribing("7"), unread); },
         {"1=4", "3=2", "5=0"}},
        {"new subscription with its count",
         [&] {
             SubscriptionNode subscription = Subscribing("7");
             // The new subscription brings its own count, which is not in the table passed along,
             // yet both have to reach the file.
             subscription.settings.unread = 9;
             return AddFeedElement(file(), "2", subscription, unread);
         },
         {"1=4", "3=2", "5=0", "7=9"}},
        {"new folder",
         [&] { return AddFolderElement(file(), "", "7", "Sept", unread); },
         {"1=4", "3=2", "5=0"}},
        {"deleted subscription",
         [&] { return RemoveSubscriptionElement(file(), "3", unread); },
         {"1=4", "5=0"}},
        {"deleted folder", [&] { return RemoveFolderElement(file(), "4", unread).result; }, {"1=4", "3=2"}},
        {"moved subscription",
         [&] {
             // The kept counts follow the new document order: 1 now comes after 5 inside folder 4,
             // so its count is listed last.
             return MoveSubscriptionElement(file(), "1", {DropPlace::IntoFolder, "4"}, unread);
         },
         {"3=2", "5=0", "1=4"}},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(c.run(), SubscriptionEdit::Written) << c.edit;
        const std::optional<SubscriptionFileContent> content = LoadSubscriptionFile(file(), kNow);
        ASSERT_TRUE(content.has_value()) << c.edit;
        SubscriptionTables tables;
        SubscriptionKeys keys;
        // Fills the tables from the reloaded file, so the counts compared below come from disk and
        // not from the table that was passed to the edit.
        EnterLoadedTree(*content, tables, keys);
        std::vector<std::string> kept;
        for (const auto& [key, count] : tables.unread) {
            kept.push_back(key + "=" + std::to_string(count));
        }
        EXPECT_EQ(kept, c.kept) << c.edit;
        // Subscription 6 survives all of these edits, so a missing entry means that its count was
        // left unknown instead of being written as 0.
        EXPECT_FALSE(tables.unread.Contains("6")) << c.edit << ": a count nobody knows is not made up";
    }
}

TEST_F(SubscriptionFileEditing, ARefusedEditSaysWhyAndWritesNothing) {
    // NodeMissing covers more than an absent key: an element of the wrong kind gives it too, such
    // as folder 2 deleted as a subscription or subscription 3 used as a folder. KeyUnavailable
    // covers keys in use as well as "0" and "root", which no new element may take.
    const std::vector<RefusedEdit> cases = {
        {"a subscription into a missing folder",
         [](const auto& path) { return AddFeedElement(path, "99", Subscribing("7")); },
         SubscriptionEdit::NodeMissing},
        {"a subscription into a subscription",
         [](const auto& path) { return AddFeedElement(path, "1", Subscribing("7")); },
         SubscriptionEdit::NodeMissing},
        {"a folder into a missing folder",
         [](const auto& path) { return AddFolderElement(path, "99", "7", "N"); },
         SubscriptionEdit::NodeMissing},
        {"a missing subscription deleted",
         [](const auto& path) { return RemoveSubscriptionElement(path, "99"); },
         SubscriptionEdit::NodeMissing},
        {"a folder deleted as a subscription",
         [](const auto& path) { return RemoveSubscriptionElement(path, "2"); },
         SubscriptionEdit::NodeMissing},
        {"a subscription deleted as a folder",
         [](const auto& path) { return RemoveFolderElement(path, "1").result; },
         SubscriptionEdit::NodeMissing},
        {"a missing subscription moved",
         [](const auto& path) {
             return MoveSubscriptionElement(path, "99", {DropPlace::ToRoot, ""});
         },
         SubscriptionEdit::NodeMissing},
        {"a folder moved",
         [](const auto& path) {
             return MoveSubscriptionElement(path, "4", {DropPlace::ToRoot, ""});
         },
         SubscriptionEdit::NodeMissing},
        {"a drop before a folder",
         [](const auto& path) {
             return MoveSubscriptionElement(path, "1", {DropPlace::BeforeSubscription, "2"});
         },
         SubscriptionEdit::NodeMissing},
        {"a drop into a subscription",
         [](const auto& path) {
             return MoveSubscriptionElement(path, "1", {DropPlace::IntoFolder, "3"});
         },
         SubscriptionEdit::NodeMissing},
        {"a drop next to a missing subscription",
         [](const auto& path) {
             return MoveSubscriptionElement(path, "1", {DropPlace::AfterSubscription, "99"});
         },
         SubscriptionEdit::NodeMissing},
        {"a subscription dropped on itself",
         [](const auto& path) {
             // Both key and target are 3, so there is nothing to write; this is reported apart
             // from the real refusals.
             return MoveSubscriptionElement(path, "3", {DropPlace::AfterSubscription, "3"});
         },
         SubscriptionEdit::Unchanged},
        {"a new subscription with a key in use",
         [](const auto& path) { return AddFeedElement(path, "", Subscribing("5")); },
         SubscriptionEdit::KeyUnavailable},
        {"a new folder with a key in use",
         [](const auto& path) { return AddFolderElement(path, "", "4", "N"); },
         SubscriptionEdit::KeyUnavailable},
        {"a new folder with key 0", [](const auto& path) { return AddFolderElement(path, "", "0", "N"); },
         SubscriptionEdit::KeyUnavailable},
        {"a new folder with the root's key",
         [](const auto& path) { return AddFolderElement(path, "", "root", "N"); },
         SubscriptionEdit::KeyUnavailable},
    };
    // One snapshot serves all rows. No reset is needed between them, because a refusal must leave
    // the file as it was, and the comparison after each row checks just that.
    const std::string before = bytes();
    for (const RefusedEdit& c : cases) {
        EXPECT_EQ(c.edit(file()), c.result) << c.what;
        EXPECT_EQ(bytes(), before) << c.what;
    }
}

// Every edit, each on a file that does not load.
std::vector<NamedEdit> EveryEdit() {
    // The keys and nodes here hardly matter: even an empty node has to give FileUnusable, because
    // the state of the file decides the result. A new kind of edit has to be added to this list to
    // be covered by the test below.
    return {
        {"add subscription", [](const auto& path) { return AddFeedElement(path, "", SubscriptionNode{}); }},
        {"add folder", [](const auto& path) { return AddFolderElement(path, "", "1", "N"); }},
        {"delete subscription", [](const auto& path) { return RemoveSubscriptionElement(path, "1"); }},
        {"delete folder", [](const auto& path) { return RemoveFolderElement(path, "1").result; }},
        {"move",
         [](const auto& path) {
             return MoveSubscriptionElement(path, "1", {DropPlace::ToRoot, ""});
         }},
    };
}

TEST(SubscriptionFileUnusable, NeverWritesTheFileNorCreatesIt) {
    // No content means that no file is created at all, which is kept apart from an empty file by
    // the optional.
    const std::vector<std::pair<const char*, std::optional<std::string>>> files = {
        {"missing", std::nullopt},
        {"cut short", ReadWholeFile(test::FeedFixture("feeds_not_xml.xml"))},
        {"another document", ReadWholeFile(test::FeedFixture("feeds_wrong_root.xml"))},
        {"empty", std::string()},
    };
    for (const auto& [what, content] : files) {
        for (const NamedEdit& edit : EveryEdit()) {
            // A new directory for each pair of file and edit, so one edit cannot leave anything
            // behind for the next.
            test::TemporaryDirectory dir;
            const std::filesystem::path path = dir / "feeds.xml";
            if (content) {
                ASSERT_TRUE(WriteWholeFile(path, *content));
            }
            EXPECT_EQ(edit.edit(path), SubscriptionEdit::FileUnusable) << edit.what << " on a file " << what;
            // For the missing file both sides are std::nullopt, so this also proves that the edit
            // did not create one.
            EXPECT_EQ(ReadWholeFile(path), content) << edit.what << " on a file " << what;
        }
    }
}

TEST(SubscriptionFileDamaged, LeavesTheElementsLeftOutOfTheTreeAsTheyAre) {
    test::TemporaryDirectory dir;
    const std::filesystem::path path = dir / "feeds.xml";
    const std::optional<std::string> original = ReadWholeFile(test::FeedFixture("feeds_damaged_keys.xml"));
    ASSERT_TRUE(original.has_value());
    ASSERT_TRUE(WriteWholeFile(path, *original));

    // Two folders in this file have key 2. The first, which is in the tree, goes with subscription
    // 3 inside it; the later duplicate is left out of the tree and must stay in the file.
    const FolderRemoval removal = RemoveFolderElement(path, "2");
    EXPECT_EQ(removal.result, SubscriptionEdit::Written);
    EXPECT_EQ(removal.subscriptionKeys, std::vector<std::string>{"3"});
    EXPECT_EQ(MoveSubscriptionElement(path, "4", {DropPlace::BeforeSubscription, "1"}),
              SubscriptionEdit::Written);
    // Key 9 appears nowhere in the loaded tree, so the check for free keys has to look at the
    // elements of the file itself.
    EXPECT_EQ(AddFolderElement(path, "", "9", "N"), SubscriptionEdit::KeyUnavailable)
        << "9 is in the file, in the left-out folder";

    const std::string now = ReadWholeFile(path).value_or("");
    // Elements the loader leaves out: a repeated key, one hidden in a left-out folder, a key that
    // is no number, and an element of another kind. Each must come back with the same attributes
    // in the same order.
    for (
        const char* kept : {
            R"(<feed name="Doublon" url="http://a.example/doublon" key="1" ttl="5" username="u" password="p"/>)",
            R"(<feed name="Caché" url="http://a.example/9" key="9"/>)",
            R"(<feed name="Lettres" url="http://a.example/y" key="abc"/>)",
            R"(<note key="5"/>)",
        }) {
        EXPECT_NE(now.find(kept), std::string::npos) << kept;
    }
    // "Dedans" was in the deleted folder, so its absence shows that the right one of the two
    // folders was removed.
    EXPECT_EQ(now.find("Dedans"), std::string::npos);
    // Comparing positions in the text proves that subscription 4 now stands before the first one.
    EXPECT_LT(now.find(R"(key="4")"), now.find(R"(name="Premier")"));
}

#ifndef _WIN32
TEST_F(SubscriptionFileEditing, EveryWriteLeavesTheFileReadableByItsOwnerAlone) {
    // Takes one successful edit of each kind, since every one of them has to leave the same
    // permissions.
    const std::vector<NamedEdit> cases = {
        {"add subscription", [](const auto& path) { return AddFeedElement(path, "2", Subscribing("7")); }},
        {"add folder", [](const auto& path) { return AddFolderElement(path, "", "7", "N"); }},
        {"delete subscription", [](const auto& path) { return RemoveSubscriptionElement(path, "1"); }},
        {"delete folder", [](const auto& path) { return RemoveFolderElement(path, "4").result; }},
        {"move",
         [](const auto& path) {
             return MoveSubscriptionElement(path, "1", {DropPlace::ToRoot, ""});
         }},
    };
    for (const NamedEdit& c : cases) {
        SetUp();
        // Opens the file to other readers first, so that 0600 afterwards can come from the edit
        // alone.
        ASSERT_EQ(::chmod(file().c_str(), 0644), 0);
        ASSERT_EQ(c.edit(file()), SubscriptionEdit::Written) << c.what;
        struct stat status {};
        ASSERT_EQ(::stat(file().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600U) << c.what;
    }
}
#endif

} // namespace
} // namespace tamsik
