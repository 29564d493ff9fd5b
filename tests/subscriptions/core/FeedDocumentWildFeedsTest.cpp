#include "subscriptions/core/FeedDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

constexpr const char* kDc = "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";

// An RSS 2.0 channel with the given elements in the channel and in its one item.
std::string Rss(const std::string& channel, const std::string& item) {
    return std::string("<rss version=\"2.0\" ") + kDc + "><channel>" + channel + "<item>" + item +
           "</item></channel></rss>";
}

std::string Rdf(const std::string& channel, const std::string& item) {
    return std::string("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                       "xmlns=\"http://purl.org/rss/1.0/\" ") +
           kDc + "><channel rdf:about=\"http://site.example/\">" + channel +
           "</channel><item rdf:about=\"http://site.example/1\">" + item + "</item></rdf:RDF>";
}

// Loads `bytes` as a feed file of a fresh directory.
struct LoadedFeed {
    explicit LoadedFeed(const std::string& bytes) {
        if (WriteWholeFile(dir / "feed.xml", bytes)) {
            status = feed.load(dir / "feed.xml");
        }
    }
    test::TemporaryDirectory dir;
    FeedDocument feed;
    std::int32_t status = -1;
};

struct FallbackCase {
    const char* name;
    std::string feed;
    std::function<std::string(const FeedDocument&)> field;
    std::string expected;
};

void PrintTo(const FallbackCase& row, std::ostream* out) {
    *out << row.name;
}

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

class FeedFallbacks : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(FeedFallbacks, FillAFieldTheFormatsOwnElementLeavesEmpty) {
    const LoadedFeed loaded(GetParam().feed);
    ASSERT_EQ(loaded.status, feed_load::kLoaded);
    ASSERT_EQ(loaded.feed.itemCount(), 1);
    EXPECT_EQ(GetParam().field(loaded.feed), GetParam().expected);
}

std::string ChannelTitle(const FeedDocument& feed) {
    return feed.title();
}
std::string ChannelDescription(const FeedDocument& feed) {
    return feed.description();
}
std::string ItemTitle(const FeedDocument& feed) {
    return feed.itemTitle(0);
}
std::string ItemDescription(const FeedDocument& feed) {
    return feed.itemDescription(0);
}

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
    CaseName<FallbackCase>);

// The format, the channel's title and the item's title and author, as one line.
std::string Summary(const FeedDocument& feed) {
    return std::string(FeedFormatName(feed.format())) + " | " + feed.title() + " | " +
           (feed.itemCount() > 0 ? feed.itemTitle(0) + " | " + feed.itemAuthor(0) : "no item");
}

std::string NamespacedRss(const std::string& rootAttributes) {
    return "<rss " + rootAttributes + " " + kDc +
           "><channel><title>Canal</title><item><title>Un</title><dc:creator>Ana</dc:creator></item>"
           "</channel></rss>";
}

struct NamespaceCase {
    const char* name;
    std::string feed;
    std::string summary;
};

void PrintTo(const NamespaceCase& row, std::ostream* out) {
    *out << row.name;
}

class RssInANamespace : public ::testing::TestWithParam<NamespaceCase> {};

TEST_P(RssInANamespace, ReadsAsRssOfItsVersionWithItsModules) {
    LoadedFeed loaded(GetParam().feed);
    ASSERT_EQ(loaded.status, feed_load::kLoaded);
    EXPECT_EQ(Summary(loaded.feed), GetParam().summary);

    // Saved as plain RSS, it reads the same.
    ASSERT_TRUE(loaded.feed.save());
    const std::optional<std::string> saved = ReadWholeFile(loaded.dir / "feed.xml");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->find("xmlns=\""), std::string::npos) << *saved;
    const LoadedFeed reloaded(*saved);
    ASSERT_EQ(reloaded.status, feed_load::kLoaded);
    EXPECT_EQ(Summary(reloaded.feed), GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(
    Namespaces, RssInANamespace,
    ::testing::Values(
        NamespaceCase{"Userland", NamespacedRss("version=\"2.0\" xmlns=\"http://backend.userland.com/rss2\""),
                      "RSS 2.0 | Canal | Un | Ana"},
        NamespaceCase{"HarvardWithoutVersion",
                      NamespacedRss("xmlns=\"http://blogs.law.harvard.edu/tech/rss\""),
                      "RSS 2.0 | Canal | Un | Ana"},
        NamespaceCase{"AnyNamespaceWithAVersion", NamespacedRss("version=\"0.91\" xmlns=\"urn:example:rss\""),
                      "RSS 0.91 | Canal | Un | Ana"},
        NamespaceCase{"Prefixed",
                      "<r:rss version=\"0.92\" xmlns:r=\"urn:example:rss\"><r:channel><r:title>Canal</"
                      "r:title><r:item><r:title>Un</r:title></r:item></r:channel></r:rss>",
                      "RSS 0.92 | Canal | Un | "}),
    CaseName<NamespaceCase>);

TEST(RssInANamespace, AnRssRootInAnotherNamespaceWithoutVersionIsNoFeed) {
    const LoadedFeed loaded(NamespacedRss("xmlns=\"urn:example:other\""));
    EXPECT_EQ(loaded.status, feed_load::kUnknownFormat);
}

} // namespace
} // namespace tamsik
