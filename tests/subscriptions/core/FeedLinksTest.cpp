/*
 * Checks which feed addresses FeedLinksInPage finds in an HTML page and in what form it returns
 * them. Most cases are rows of a table that pair a piece of HTML with the expected list of titles
 * and addresses, all resolved against the same page address. Separate tests cover what the table
 * cannot vary: a page on plain http, a page with no known address, and a page read from a fixture
 * file in its own encoding. The lists are compared whole, so order, titles and the absence of
 * further links count in each case.
 */
#include "subscriptions/core/FeedLinks.h"

#include <ostream>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedFixtures.h"
#include "support/core/WholeFile.h"

namespace tamsik {

// Stands outside the unnamed namespace on purpose. Argument-dependent lookup for a FeedLink does
// not look through to the names of an unnamed namespace inside tamsik, so GoogleTest would miss it
// there and print the links of a failed comparison in a less readable form.
void PrintTo(const FeedLink& link, std::ostream* out) {
    *out << "{\"" << link.title << "\", " << link.url << "}";
}

namespace {

constexpr const char* kPage = "https://site.example/blog/index.html";

// One page and what is to be found in it. An empty list means that the page announces no usable
// feed, which is a normal result and not an error.
struct LinksRow {
    // Used as the test's name, so only letters, digits and underscores are allowed and no two rows
    // may share it.
    const char* name;
    const char* html;
    std::vector<FeedLink> links;
};

// May stay in the unnamed namespace, unlike the printer for FeedLink, because LinksRow is declared
// there too and lookup follows the argument's type.
void PrintTo(const LinksRow& row, std::ostream* out) {
    *out << row.name;
}

class FeedLinksOfAPage : public ::testing::TestWithParam<LinksRow> {};

// Vector equality compares element by element, so a link that is right but out of place fails, as
// does one with the right address and another title.
TEST_P(FeedLinksOfAPage, AreTheAnnouncedFeedsResolvedInDocumentOrder) {
    EXPECT_EQ(FeedLinksInPage(GetParam().html, kPage), GetParam().links);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FeedLinksOfAPage,
    ::testing::Values(
        LinksRow{"rss_atom_and_rdf_in_order",
                 "<html><head>"
                 "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Atom\" href=\"/atom.xml\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"RSS\" href=\"/rss.xml\">"
                 "<link rel=\"alternate\" type=\"application/rdf+xml\" title=\"RDF\" href=\"/index.rdf\">"
                 "</head><body></body></html>",
                 {{"Atom", "https://site.example/atom.xml"},
                  {"RSS", "https://site.example/rss.xml"},
                  {"RDF", "https://site.example/index.rdf"}}},
        LinksRow{
            "relative_to_the_page_directory",
            "<link rel=alternate type=application/rss+xml title=Billets href=feed.xml>"
            "<link rel=alternate type=application/rss+xml title=Parent href=../all.xml>",
            {{"Billets", "https://site.example/blog/feed.xml"}, {"Parent", "https://site.example/all.xml"}}},
        LinksRow{"protocol_relative_takes_the_page_scheme",
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"CDN\" "
                 "href=\"//cdn.example/f.rss\">",
                 {{"CDN", "https://cdn.example/f.rss"}}},
        LinksRow{"absolute_addresses_stay",
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Ailleurs\" "
                 "href=\"http://other.example/rss?x=1&amp;y=2\">",
                 {{"Ailleurs", "http://other.example/rss?x=1&y=2"}}},
        LinksRow{"base_href_decides",
                 "<head><base href=\"/news/\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Nouvelles\" href=\"rss.xml\">"
                 "</head>",
                 {{"Nouvelles", "https://site.example/news/rss.xml"}}},
        LinksRow{"absolute_base_on_another_host",
                 "<head><base href=\"http://mirror.example/m/\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"M\" href=\"f.xml\"></head>",
                 {{"M", "http://mirror.example/m/f.xml"}}},
        LinksRow{"rel_with_several_words_and_capitals",
                 "<link rel=\"feed ALTERNATE\" type=\"application/rss+xml\" title=\"A\" href=\"/a.xml\">"
                 "<link rel=\" Alternate\tfeed \" type=\"Application/Atom+XML\" title=\"B\" href=\"/b.xml\">",
                 {{"A", "https://site.example/a.xml"}, {"B", "https://site.example/b.xml"}}},
        LinksRow{"uppercase_element_and_attribute_names",
                 "<HEAD><LINK REL=\"ALTERNATE\" TYPE=\"APPLICATION/RSS+XML\" TITLE=\"Cri\" "
                 "HREF=\"/cri.xml\"></HEAD>",
                 {{"Cri", "https://site.example/cri.xml"}}},
        LinksRow{"type_with_parameters",
                 "<link rel=\"alternate\" type=\"application/rss+xml; charset=utf-8\" title=\"P\" "
                 "href=\"/p.xml\">",
                 {{"P", "https://site.example/p.xml"}}},
        LinksRow{"links_in_the_body_count_too",
                 "<html><head><title>t</title></head><body><p>texte</p>"
                 "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Corps\" href=\"/corps.xml\">"
                 "</body></html>",
                 {{"Corps", "https://site.example/corps.xml"}}},
        LinksRow{"title_less_link_gets_its_address",
                 "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/sans-titre.xml\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"  \" href=\"/blanc.xml\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\" Espacé \" href=\"/e.xml\">",
                 {{"https://site.example/sans-titre.xml", "https://site.example/sans-titre.xml"},
                  {"https://site.example/blanc.xml", "https://site.example/blanc.xml"},
                  {"Espacé", "https://site.example/e.xml"}}},
        LinksRow{"duplicates_keep_the_first_title",
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Un\" href=\"/rss.xml\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Deux\" "
                 "href=\"https://site.example/rss.xml\">"
                 "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Trois\" href=\" /rss.xml \">",
                 {{"Un", "https://site.example/rss.xml"}}},
        LinksRow{"non_feed_links_are_ignored",
                 "<link rel=\"stylesheet\" type=\"text/css\" href=\"/s.css\">"
                 "<link rel=\"alternate\" type=\"text/html\" hreflang=\"en\" href=\"/en/\">"
                 "<link rel=\"alternate\" type=\"application/xml\" href=\"/sitemap.xml\">"
                 "<link rel=\"alternate\" type=\"text/xml\" href=\"/t.xml\">"
                 "<link rel=\"alternate\" type=\"application/feed+json\" href=\"/feed.json\">"
                 "<link rel=\"feed\" type=\"application/rss+xml\" href=\"/no-alternate.xml\">"
                 "<link rel=\"alternates\" type=\"application/rss+xml\" href=\"/alternates.xml\">"
                 "<link type=\"application/rss+xml\" href=\"/no-rel.xml\">"
                 "<link rel=\"alternate\" href=\"/no-type.xml\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"  \">"
                 "<a rel=\"alternate\" type=\"application/rss+xml\" href=\"/anchor.xml\">lien</a>",
                 {}},
        LinksRow{"addresses_the_box_cannot_open_are_left_out",
                 "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"javascript:alert(1)\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"ftp://f.example/r.xml\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"file:///etc/passwd\">"
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Cap\" "
                 "href=\"HTTP://caps.example/r.xml\">",
                 {{"Cap", "http://caps.example/r.xml"}}},
        LinksRow{"entities_in_titles_are_decoded",
                 "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Caf&eacute; "
                 "&laquo;&nbsp;fr&nbsp;&raquo;\" "
                 "href=\"/c.xml\">",
                 {{"Café «\u00A0fr\u00A0»", "https://site.example/c.xml"}}},
        LinksRow{"no_links", "<html><head><title>Rien</title></head></html>", {}}, LinksRow{"empty", "", {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FeedLinksOfAPage, ResolveAgainstAPlainHttpPageToo) {
    const std::string html =
        "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"R\" href=\"//c.example/r\">"
        "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"S\" href=\"s.xml\">";
    const std::vector<FeedLink> expected = {{"R", "http://c.example/r"}, {"S", "http://h.example/d/s.xml"}};
    EXPECT_EQ(FeedLinksInPage(html, "http://h.example/d/page"), expected);
}

// With an empty page address there is nothing to resolve "/r.xml" against. It is dropped instead
// of being returned as it stands, and the absolute link after it is still found.
TEST(FeedLinksOfAPage, RelativeAddressesWithoutAPageAddressAreLeftOut) {
    const std::string html =
        "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"R\" href=\"/r.xml\">"
        "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"A\" "
        "href=\"http://a.example/a.xml\">";
    const std::vector<FeedLink> expected = {{"A", "http://a.example/a.xml"}};
    EXPECT_EQ(FeedLinksInPage(html, ""), expected);
}

// The titles carry accented letters, so they match only if the bytes of the page are converted by
// its declared encoding before they are compared.
TEST(FeedLinksOfAPage, ReadAPageInTheEncodingItDeclares) {
    // value() throws if the fixture cannot be read, which fails the test with that cause instead
    // of comparing the links of an empty page.
    const std::string html = ReadWholeFile(test::FeedFixture("page_latin1_feed_links.html")).value();
    const std::vector<FeedLink> expected = {{"Actualités", "http://journal.example/actualites.rss"},
                                            {"Débats", "http://journal.example/debats.atom"}};
    EXPECT_EQ(FeedLinksInPage(html, "http://journal.example/"), expected);
}

} // namespace
} // namespace tamsik
