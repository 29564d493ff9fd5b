/*
 * Checks that Dublin Core elements supply a title or a description when the format's own element
 * is absent. Rss and Rdf wrap small fragments into a complete feed with one item, the test writes
 * it to a temporary file and loads it, and the row's getter reads the one field under test. Each
 * row thus needs only its fragments, a getter and the expected text.
 */
#include "subscriptions/core/FeedDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

constexpr const char* kDc = "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";

// An RSS 2.0 channel with the given elements in the channel and in its one item.
std::string Rss(const std::string& channel, const std::string& item) {
    // Starting from a std::string makes every + a string concatenation; the literal and kDc are
    // both plain pointers and could not be added to each other.
    return std::string("<rss version=\"2.0\" ") + kDc + "><channel>" + channel + "<item>" + item +
           "</item></channel></rss>";
}

std::string Rdf(const std::string& channel, const std::string& item) {
    // In RDF the item is a sibling of the channel under the root, not a child as in Rss above, so
    // a lookup that works for one layout does not prove the other.
    return std::string("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                       "xmlns=\"http://purl.org/rss/1.0/\" ") +
           kDc + "><channel rdf:about=\"http://site.example/\">" + channel +
           "</channel><item rdf:about=\"http://site.example/1\">" + item + "</item></rdf:RDF>";
}

struct FallbackCase {
    const char* name;
    std::string feed;
    // Reads the field under test from the loaded feed, which lets channel and item fields share
    // one test body.
    std::function<std::string(const FeedDocument&)> field;
    std::string expected;
};

void PrintTo(const FallbackCase& row, std::ostream* out) {
    *out << row.name;
}

// gtest takes only letters, digits and underscores in these names and needs them unique within the
// suite.
std::string CaseName(const ::testing::TestParamInfo<FallbackCase>& row) {
    return row.param.name;
}

class FeedFallbacks : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(FeedFallbacks, FillAFieldTheFormatsOwnElementLeavesEmpty) {
    test::TemporaryDirectory dir;
    ASSERT_TRUE(WriteWholeFile(dir / "feed.xml", GetParam().feed));
    FeedDocument feed;
    ASSERT_EQ(feed.load(dir / "feed.xml"), feed_load::kLoaded);
    // The getters below read item 0, so the test stops here if the item was not found.
    ASSERT_EQ(feed.itemCount(), 1);
    EXPECT_EQ(GetParam().field(feed), GetParam().expected);
}

std::string ChannelTitle(const FeedDocument& feed) {
    return feed.title();
}
std::string ChannelDescription(const FeedDocument& feed) {
    return feed.description();
}
// The item getters take an index, so this wrapper and the next fix it at 0 to fit
// FallbackCase::field.
std::string ItemTitle(const FeedDocument& feed) {
    return feed.itemTitle(0);
}
std::string ItemDescription(const FeedDocument& feed) {
    return feed.itemDescription(0);
}

// The rows with "OwnTitleFirst" and "OwnDescriptionFirst" hold both elements and expect the
// format's own one: <title>Titre</title> with <dc:title>Titre DC</dc:title> gives "Titre".
INSTANTIATE_TEST_SUITE_P(
    DublinCore, FeedFallbacks,
    ::testing::Values(
        FallbackCase{"RssItemTitle", Rss("", "<dc:title>Titre DC</dc:title>"), ItemTitle, "Titre DC"},
        FallbackCase{"RssItemOwnTitleFirst", Rss("", "<title>Titre</title><dc:title>Titre DC</dc:title>"),
                     ItemTitle, "Titre"},
        FallbackCase{"RssItemDescription",
                     Rss("", "<title>t</title><dc:description>Résumé DC</dc:description>"), ItemDescription,
                     "Résumé DC"},
        FallbackCase{"RssItemOwnDescriptionFirst",
                     Rss("", "<title>t</title><description>Résumé</description><dc:description>Résumé "
                             "DC</dc:description>"),
                     ItemDescription, "Résumé"},
        FallbackCase{"RssChannelTitle", Rss("<dc:title>Canal DC</dc:title>", "<title>t</title>"),
                     ChannelTitle, "Canal DC"},
        FallbackCase{"RssChannelDescription",
                     Rss("<dc:description>À propos</dc:description>", "<title>t</title>"), ChannelDescription,
                     "À propos"},
        FallbackCase{"RdfItemDescription",
                     Rdf("<title>c</title>", "<title>t</title><dc:description>Résumé "
                                             "DC</dc:description>"),
                     ItemDescription, "Résumé DC"},
        FallbackCase{"RdfItemTitle", Rdf("<title>c</title>", "<dc:title>Titre DC</dc:title>"), ItemTitle,
                     "Titre DC"}),
    CaseName);
} // namespace
} // namespace tamsik
