/*
 * Checks which OPML documents ReadOpml and ReadOpmlFile accept and which feeds they list. Fixture
 * files go through Read and are flattened by FeedLines into one line per feed, so that a row
 * checks keys, texts, addresses, descriptions and order at once. A refusal comes back as an empty
 * optional, tried here with inline bytes, with fixture files and with a file that is too large.
 * The last test covers the step after reading, where ImportAddress turns a listed address into a
 * plain web address.
 */
#include "exchange/core/OpmlReader.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

using Lines = std::vector<std::string>;

std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(TAMSIK_TEST_FIXTURES) / "exchange" / "core" / "fixtures" / name;
}

// One "key | text | address | description" line per listed feed; "-" for no description.
Lines FeedLines(const OpmlList& list) {
    Lines lines;
    for (const OpmlFeed& feed : list.feeds) {
        lines.push_back(feed.key + " | " + feed.text + " | " + feed.xmlUrl + " | " +
                        feed.description.value_or("-"));
    }
    return lines;
}

// Uses EXPECT because GoogleTest's fatal ASSERT needs a function returning void. After a refusal
// the caller gets an empty list and fails its own comparisons, instead of reading an empty
// optional.
OpmlList Read(const std::string& fixture) {
    std::optional<OpmlList> list = ReadOpmlFile(Fixture(fixture));
    EXPECT_TRUE(list.has_value()) << fixture;
    return list.value_or(OpmlList{});
}

struct ListCase {
    const char* fixture;
    const char* title;
    Lines feeds;
};

void PrintTo(const ListCase& row, std::ostream* out) {
    *out << row.fixture;
}

class OpmlListReading : public testing::TestWithParam<ListCase> {};

// Positions count the outlines left out as well: the row of other addresses starts at key 7, so
// those at 0 to 6 are skipped yet counted. Addresses are listed with their feed: prefix still on.
TEST_P(OpmlListReading, ListsEveryImportableOutlineInDocumentOrderUnderItsPositionPath) {
    const OpmlList list = Read(GetParam().fixture);
    EXPECT_EQ(list.title, GetParam().title);
    EXPECT_EQ(FeedLines(list), GetParam().feeds);
}

INSTANTIATE_TEST_SUITE_P(
    ShapesReadersWrite, OpmlListReading,
    testing::Values(
        // Feeds inside folders, a folder two deep, and a folder without feeds: the folders are
        // not listed but count for the positions.
        ListCase{"import_nested_folders.opml",
                 "Mes abonnements",
                 {"0/0 | Monde | http://monde.example/rss.xml | Le monde entier",
                  "0/1/0 | Tennis | http://tennis.example/rss.xml | -",
                  "0/2 | Local | https://local.example/atom.xml | -",
                  "1 | Blog | http://blog.example/rss.xml | -"}},
        // An outline without an address is left out but keeps its place in the count; an empty
        // description is a description.
        ListCase{"import_flat_with_gaps.opml",
                 "Export à plat",
                 {"0 | Premier | http://un.example/rss.xml | ",
                  "2 | Troisième | http://trois.example/rss.xml | -"}},
        // `title` where `text` is missing or empty; the address when both are.
        ListCase{"import_title_instead_of_text.opml",
                 "Lecteur qui écrit title",
                 {"0 | Seulement title | http://title.example/feed | -",
                  "1 | Text vide | http://vide.example/feed | -",
                  "2 | http://sans-nom.example/feed | http://sans-nom.example/feed | -",
                  "3 | Les deux | http://deux.example/feed | -"}},
        ListCase{"import_without_head.opml", "", {"0 | Sans tête | http://tete.example/rss | -"}},
        // Only web addresses and the feed: texts the address box downloads; prefixes are
        // compared case included.
        ListCase{"import_other_addresses.opml",
                 "Adresses",
                 {"7 | Feed double | feed://double.example/rss.xml | -",
                  "8 | Feed simple | feed:simple.example/rss.xml | -",
                  "9 | Feed http | feed:https://secure.example/rss.xml | -",
                  "10 | Blancs | http://blancs.example/rss.xml | -",
                  "11 | Web | https://web.example/rss.xml | -"}},
        // What our earlier versions exported: Windows-1252 bytes under an ISO-8859-1 label.
        ListCase{"import_windows1252_export.opml",
                 "Café €",
                 {"0 | “Cité” & co | http://cite.example/rss.xml?a=1&b=2 | -"}},
        ListCase{"import_undeclared_windows1252.opml", "Café", {"0 | Cité | http://cite.example/ | -"}}));

struct RefusedCase {
    const char* what;
    std::string bytes;
};

void PrintTo(const RefusedCase& row, std::ostream* out) {
    *out << row.what;
}

class OpmlRefusal : public testing::TestWithParam<RefusedCase> {};

// Well-formed XML is not enough: the HTML page and the feed have another root element, and in the
// last row opml is present but not as the root.
TEST_P(OpmlRefusal, GivesNoListForBytesThatAreNoOpmlDocument) {
    EXPECT_FALSE(ReadOpml(GetParam().bytes).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    NotAList, OpmlRefusal,
    testing::Values(RefusedCase{"nothing", ""},
                    RefusedCase{"plain text", "Ceci n'est pas une liste de flux.\n"},
                    RefusedCase{"an HTML page",
                                "<!DOCTYPE html>\n<html><head><title>404</title></head></html>"},
                    RefusedCase{"a feed", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel/></rss>"},
                    RefusedCase{"opml in another element", "<export><opml><body/></opml></export>"}));

// A missing file, broken XML and a document of another kind give the same empty optional, so a
// caller cannot tell them apart by the result.
TEST(OpmlFileReading, GivesNoListForFilesThatAreMissingNotWellFormedOrNoOpml) {
    for (const char* fixture :
         {"import_does_not_exist.opml", "import_not_xml.opml", "import_html_page.opml",
          "import_not_opml_rss.xml", "import_broken_truncated.opml", "import_broken_bare_ampersand.opml",
          "import_broken_undeclared_entity.opml"}) {
        EXPECT_FALSE(ReadOpmlFile(Fixture(fixture)).has_value()) << fixture;
    }
}

TEST(OpmlFileReading, GivesNoListForAFileLargerThanTheLimit) {
    const test::TemporaryDirectory directory;
    const std::string head = "<opml><body><outline text=\"Gros\" xmlUrl=\"http://gros.example/\"/>";
    // The padding brings the text to exactly kMaximumOpmlSize bytes, and the 14 bytes of closing
    // tags put it over. The document is otherwise whole, so that only its size can get it refused.
    // The subtraction needs a limit larger than `head`.
    std::string bytes = head + std::string(kMaximumOpmlSize - head.size(), ' ') + "</body></opml>";
    ASSERT_TRUE(WriteWholeFile(directory / "large.opml", bytes));
    EXPECT_FALSE(ReadOpmlFile(directory / "large.opml").has_value());

    // Takes out 20 of the padding spaces, starting right after `head`, which leaves the same
    // markup 6 bytes under the limit.
    bytes.erase(head.size(), 20);
    ASSERT_TRUE(WriteWholeFile(directory / "large.opml", bytes));
    EXPECT_EQ(ReadOpmlFile(directory / "large.opml").value_or(OpmlList{}).feeds.size(), 1U);
}

TEST(OpmlFileReading, NeverReadsTheFilesADocumentNames) {
    const test::TemporaryDirectory directory;
    // The file has to exist, so that its text staying out of the list is the reader's doing and
    // not a failed open.
    ASSERT_TRUE(WriteWholeFile(directory / "secret.txt", "SECRET"));
    const std::string secret = "file://" + (directory / "secret.txt").string();
    // Names the file twice: as the external DTD subset, and as an external entity that the title
    // refers to.
    const std::string bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE opml SYSTEM \"" + secret +
                              "\" [<!ENTITY secret SYSTEM \"" + secret +
                              "\">]>\n<opml><head><title>Liste &secret;</title></head><body>"
                              "<outline text=\"Un\" xmlUrl=\"http://un.example/\"/></body></opml>";
    const std::optional<OpmlList> list = ReadOpml(bytes);
    ASSERT_TRUE(list.has_value());
    // The entity adds no text, where reading the file would have given "Liste SECRET". The
    // document is still accepted and its feed listed.
    EXPECT_EQ(list->title, "Liste ");
    EXPECT_EQ(list->feeds.size(), 1U);
}

TEST(OpmlImportAddress, IsTheAddressItselfOrTheOneAFeedTextNames) {
    // Each pair holds an address as listed and as imported. Plain web addresses pass unchanged.
    // After feed: an address with its own http or https scheme keeps it and just loses the prefix,
    // while a bare host, with or without the two slashes, gets http.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://a.example/rss.xml", "http://a.example/rss.xml"},
        {"https://a.example/rss.xml", "https://a.example/rss.xml"},
        {"feed://a.example/rss.xml", "http://a.example/rss.xml"},
        {"feed:a.example/rss.xml", "http://a.example/rss.xml"},
        {"feed:https://a.example/rss.xml", "https://a.example/rss.xml"},
        {"feed:http://a.example/rss.xml", "http://a.example/rss.xml"},
    };
    for (const auto& [address, imported] : cases) {
        EXPECT_TRUE(IsImportableAddress(address)) << address;
        EXPECT_EQ(ImportAddress(address), imported) << address;
    }
}

} // namespace
} // namespace tamsik
