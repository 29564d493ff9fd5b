/*
 * Checks which folders FoldersForImport plans for the feeds ticked in an OPML list. Each grouping
 * row is parsed by ReadOpml, cut down to the ticked keys, planned, and replayed by TreeOf into
 * indented lines that are compared with the row's tree. The plan works by index: feedFolders runs
 * parallel to the feeds passed in, and a folder's parent is an index into the plan's folders, or
 * absent at the top level. The order of those folders has a test of its own.
 */
#include "exchange/core/ImportFolders.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/core/OpmlReader.h"

namespace tamsik {
namespace {

using Lines = std::vector<std::string>;

// The folders and feeds an import makes, one line each, indented under the folder it goes into:
// "Nom/" for a folder, the feed's name for a feed. Each folder is made when the first of its feeds
// comes, at the end of the folder it goes into, as the import makes them.
Lines TreeOf(const std::vector<OpmlFeed>& ticked, const ImportFolders& plan) {
    // Children are held as indexes, not pointers, because `nodes` grows while the tree is built
    // and a push_back may move its elements.
    struct Node {
        std::string text;
        std::vector<std::size_t> children; // indexes into `nodes`
    };
    // Node 0 is the top level; it is not printed itself, and its children come out unindented.
    std::vector<Node> nodes{{"", {}}};
    // Where each folder of the plan landed in `nodes`, empty until a first feed needs it, so that
    // later feeds of the same folder reuse the node.
    std::vector<std::optional<std::size_t>> folderNodes(plan.folders.size());
    // Gives the node of a folder, making it and any missing ancestors on the way. The lambda is
    // handed itself as `self` because it cannot call itself by name. The recursion ends at a
    // folder without a parent, so the chain of parents must not loop.
    const auto folderNode = [&](const auto& self, std::optional<std::size_t> folder) -> std::size_t {
        if (!folder) {
            return 0;
        }
        if (!folderNodes.at(*folder)) {
            // The parent has to come before nodes.size() is read, since this call may append nodes
            // of its own. With Rubrique inside Journaux and nothing made yet, Journaux becomes
            // node 1 and Rubrique node 2.
            const std::size_t parent = self(self, plan.folders.at(*folder).parent);
            folderNodes.at(*folder) = nodes.size();
            nodes.push_back({plan.folders.at(*folder).name + "/", {}});
            nodes.at(parent).children.push_back(nodes.size() - 1);
        }
        return *folderNodes.at(*folder);
    };
    for (std::size_t i = 0; i < ticked.size(); ++i) {
        // Resolved before the feed is pushed: this may push folders, and nodes.size() - 1 below
        // must be the feed. If the plan has fewer entries than there are feeds, at() throws and
        // the test fails.
        const std::size_t parent = folderNode(folderNode, plan.feedFolders.at(i));
        nodes.push_back({ticked[i].text, {}});
        nodes.at(parent).children.push_back(nodes.size() - 1);
    }
    Lines lines;
    const auto dump = [&](const auto& self, std::size_t node, std::size_t depth) -> void {
        for (const std::size_t child : nodes.at(node).children) {
            lines.push_back(std::string(2 * depth, ' ') + nodes.at(child).text);
            self(self, child, depth + 1);
        }
    };
    dump(dump, 0, 0);
    return lines;
}

// Compares the plan itself, as TreeOf makes parents on demand and would draw the same tree
// whatever order the folders came in. Journaux is folder 0 and Rubrique, whose parent is 0, is
// folder 1; feed A goes into 1 and B to the top level.
TEST(ImportFolderOrder, GivesEachFolderAfterTheOneItGoesInto) {
    const std::optional<OpmlList> list = ReadOpml(R"(<opml><body>
        <outline text="Journaux"><outline text="Rubrique">
          <outline text="A" xmlUrl="http://x.example/a"/>
        </outline></outline>
        <outline text="B" xmlUrl="http://x.example/b"/></body></opml>)");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(FoldersForImport(list->feeds),
              (ImportFolders{{{"Journaux", std::nullopt}, {"Rubrique", 0}}, {1, std::nullopt}}));
}

struct GroupingCase {
    const char* what;
    // The outlines of the body.
    const char* body;
    // The keys of the feeds ticked.
    std::vector<std::string> ticked;
    Lines tree;
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing row, so it has to
// stay in the namespace of GroupingCase.
void PrintTo(const GroupingCase& row, std::ostream* out) {
    *out << row.what;
}

class ImportGrouping : public testing::TestWithParam<GroupingCase> {};

// A key is a path of zero-based positions: "1/1/0" in the second row is feed C, the first child of
// the second child of the second outline.
TEST_P(ImportGrouping, MakesAFolderForEachGroupHoldingATickedFeedNestedAsInTheList) {
    const std::optional<OpmlList> list =
        ReadOpml(std::string("<opml version=\"2.0\"><body>") + GetParam().body + "</body></opml>");
    ASSERT_TRUE(list.has_value());
    std::vector<OpmlFeed> ticked;
    std::copy_if(list->feeds.begin(), list->feeds.end(), std::back_inserter(ticked),
                 [](const OpmlFeed& feed) {
                     return std::find(GetParam().ticked.begin(), GetParam().ticked.end(), feed.key) !=
                            GetParam().ticked.end();
                 });
    // A key that matches no feed leaves `ticked` short, so a mistyped row stops here rather than
    // at a puzzling tree.
    ASSERT_EQ(ticked.size(), GetParam().ticked.size());
    EXPECT_EQ(TreeOf(ticked, FoldersForImport(ticked)), GetParam().tree);
}

// Feeds named A to F at http://x.example/a and so on; groups named for what they show.
INSTANTIATE_TEST_SUITE_P(
    OutlineTrees, ImportGrouping,
    testing::Values(
        GroupingCase{"a flat list makes no folder",
                     R"(<outline text="A" xmlUrl="http://x.example/a"/>
                        <outline text="B" xmlUrl="http://x.example/b"/>)",
                     {"0", "1"},
                     {"A", "B"}},
        GroupingCase{"groups nested two deep, feeds before and after them",
                     R"(<outline text="A" xmlUrl="http://x.example/a"/>
                        <outline text="Journaux">
                          <outline text="B" xmlUrl="http://x.example/b"/>
                          <outline text="Rubrique">
                            <outline text="C" xmlUrl="http://x.example/c"/>
                          </outline>
                          <outline text="D" xmlUrl="http://x.example/d"/>
                        </outline>
                        <outline text="E" xmlUrl="http://x.example/e"/>)",
                     {"0", "1/0", "1/1/0", "1/2", "2"},
                     {"A", "Journaux/", "  B", "  Rubrique/", "    C", "  D", "E"}},
        GroupingCase{"a group whose feeds are not ticked, or that holds none, makes no folder",
                     R"(<outline text="Journaux">
                          <outline text="A" xmlUrl="http://x.example/a"/>
                          <outline text="Rubrique">
                            <outline text="B" xmlUrl="http://x.example/b"/>
                          </outline>
                        </outline>
                        <outline text="Vide"><outline text="Sans adresse"/></outline>
                        <outline text="C" xmlUrl="http://x.example/c"/>)",
                     {"0/0", "2"},
                     {"Journaux/", "  A", "C"}},
        GroupingCase{"only the inner group ticked still makes the outer one",
                     R"(<outline text="Journaux">
                          <outline text="A" xmlUrl="http://x.example/a"/>
                          <outline text="Rubrique">
                            <outline text="B" xmlUrl="http://x.example/b"/>
                          </outline>
                        </outline>)",
                     {"0/1/0"},
                     {"Journaux/", "  Rubrique/", "    B"}},
        GroupingCase{"two groups of one name stay two folders",
                     R"(<outline text="Sport"><outline text="A" xmlUrl="http://x.example/a"/></outline>
                        <outline text="Sport"><outline text="B" xmlUrl="http://x.example/b"/></outline>)",
                     {"0/0", "1/0"},
                     {"Sport/", "  A", "Sport/", "  B"}},
        GroupingCase{"a group's name is its text, else its title; without either its feeds go up",
                     R"(<outline title="Titre seul"><outline text="A" xmlUrl="http://x.example/a"/></outline>
                        <outline text="" title="Texte vide"><outline text="B" xmlUrl="http://x.example/b"/></outline>
                        <outline text="Les deux" title="Titre">
                          <outline><outline text="C" xmlUrl="http://x.example/c"/></outline>
                        </outline>)",
                     {"0/0", "1/0", "2/0/0"},
                     {"Titre seul/", "  A", "Texte vide/", "  B", "Les deux/", "  C"}},
        GroupingCase{"a feed outline holding others is a feed and the group of those",
                     R"(<outline text="A" xmlUrl="http://x.example/a">
                          <outline text="B" xmlUrl="http://x.example/b"/>
                        </outline>)",
                     {"0", "0/0"},
                     {"A", "A/", "  B"}}));

} // namespace
} // namespace tamsik
