/*
 * Exports one fixture of subscriptions through BuildOpmlFromFile, passes the text to ReadOpml and
 * compares the feeds read back with the expected ones. A table pairs an outline layout with the
 * lines it must give, and ImportedLines brings the re-read export to that same shape. Nothing is
 * written to disk; the export goes from writer to reader as a string.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/core/OpmlReader.h"
#include "exchange/core/OpmlWriter.h"

namespace tamsik {
namespace {

std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(TAMSIK_TEST_FIXTURES) / "exchange" / "core" / "fixtures" / name;
}

// One "key | name | address" line per feed the import lists.
std::vector<std::string> ImportedLines(const std::string& exported) {
    const std::optional<OpmlList> list = ReadOpml(exported);
    EXPECT_TRUE(list.has_value());
    std::vector<std::string> lines;
    // The loop binds to a member of the temporary list, which keeps that list alive until the loop
    // ends. A failed read gives no lines.
    for (const OpmlFeed& feed : list.value_or(OpmlList{}).feeds) {
        lines.push_back(feed.key + " | " + feed.text + " | " + feed.xmlUrl);
    }
    return lines;
}

struct RoundTripCase {
    // Keys are zero-based positions joined by slashes: the feed at 2 when flat is at 1/2/0 with
    // folders.
    OpmlOutlines outlines;
    std::vector<std::string> imported;
};

TEST(OpmlRoundTrip, OurExportReadBackGivesEverySubscriptionWithItsNameAndAddress) {
    const std::vector<RoundTripCase> cases = {
        {OpmlOutlines::Flat,
         {"0 | Premier & \"cité\" <1> | http://un.example/rss?a=1&b=2",
          "1 | Café € | https://cafe.example/feed", "2 | Ŝport 😀 | http://sport.example/rss.xml",
          "3 | Après | http://apres.example/rss.xml", "4 | Dernier | http://dernier.example/rss.xml"}},
        // The empty folder keeps its place among the outlines of its own folder.
        {OpmlOutlines::WithFolders,
         {"0 | Premier & \"cité\" <1> | http://un.example/rss?a=1&b=2",
          "1/0 | Café € | https://cafe.example/feed", "1/2/0 | Ŝport 😀 | http://sport.example/rss.xml",
          "1/3 | Après | http://apres.example/rss.xml", "2 | Dernier | http://dernier.example/rss.xml"}},
    };
    for (const RoundTripCase& row : cases) {
        const std::optional<std::string> exported = BuildOpmlFromFile(
            Fixture("import_roundtrip_feeds.xml"), OpmlHead{"Mes flux", "Émile", ""}, row.outlines);
        ASSERT_TRUE(exported.has_value());
        EXPECT_EQ(ImportedLines(*exported), row.imported) << *exported;
        EXPECT_EQ(ReadOpml(*exported).value_or(OpmlList{}).title, "Mes flux");
    }
}

} // namespace
} // namespace tamsik
