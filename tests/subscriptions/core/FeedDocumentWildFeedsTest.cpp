/*
 * Builds RSS, RDF and Atom documents in memory, loads them through FeedDocument and compares one
 * or two fields with the text a reader should see. The wrappers Rss, Rdf, Atom10 and Atom03 put
 * XML fragments into a complete feed, LoadedFeed writes the result to a temporary file and loads
 * it, and a reader function from the table row turns the document into one string. One
 * parameterized test serves the tables for Dublin Core, content modes, plain text and xml:base. A
 * second one loads RSS whose root is in a namespace, saves and reloads it, and expects the same
 * summary.
 */
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

// Goes into the root tag of the RSS and RDF wrappers. Without this declaration the dc: prefix in a
// fragment would be unbound and the document would not be namespace-well-formed.
constexpr const char* kDc = "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";

// An RSS 2.0 channel with the given elements in the channel and in its one item.
std::string Rss(const std::string& channel, const std::string& item) {
    // The first literal is made a std::string because two char pointers cannot be added. Fragments
    // go in as raw XML, so a case has to escape its own text. The item element is written even for
    // an empty fragment, which keeps the item count at one.
    return std::string("<rss version=\"2.0\" ") + kDc + "><channel>" + channel + "<item>" + item +
           "</item></channel></rss>";
}

// RSS 1.0 puts items beside the channel, not inside it, so the channel is closed before the item
// starts. The channel gets no title of its own here; the cases pass one in.
std::string Rdf(const std::string& channel, const std::string& item) {
    return std::string("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                       "xmlns=\"http://purl.org/rss/1.0/\" ") +
           kDc + "><channel rdf:about=\"http://site.example/\">" + channel +
           "</channel><item rdf:about=\"http://site.example/1\">" + item + "</item></rdf:RDF>";
}

// Supplies the feed title "c" and the entry id "urn:1", so a case only spells out the element it
// is about. An entry title, if wanted, comes from the fragment.
std::string Atom10(const std::string& feed, const std::string& entry) {
    return "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>c</title>" + feed + "<entry><id>urn:1</id>" +
           entry + "</entry></feed>";
}

// Same skeleton as Atom10, told apart by the older namespace and the version attribute. Cases with
// a mode attribute (xml, escaped, base64) use this wrapper, while those for Atom 1.0 rely on type
// alone.
std::string Atom03(const std::string& feed, const std::string& entry) {
    return "<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><title>c</title>" + feed +
           "<entry><id>urn:1</id>" + entry + "</entry></feed>";
}

// Loads `bytes` as a feed file of a fresh directory.
struct LoadedFeed {
    // The members declared below are already constructed when this body runs, so the directory
    // exists before the file is written into it.
    explicit LoadedFeed(const std::string& bytes) {
        // A failed write leaves status empty. An empty optional never equals FeedLoad::Loaded, so
        // the first assertion of a test catches it.
        if (WriteWholeFile(dir / "feed.xml", bytes)) {
            status = feed.load(dir / "feed.xml");
        }
    }
    // Declared before the document and so destroyed after it. The file stays on disk as long as
    // the struct lives, which the test that saves and rereads it needs.
    test::TemporaryDirectory dir;
    FeedDocument feed;
    std::optional<FeedLoad> status;
};

// One field of a small feed, read by `field`.
struct FieldCase {
    // Also becomes part of the test's name through CaseName, so it may hold only letters, digits
    // and underscores and must be unique within its table.
    const char* name;
    std::string feed;
    // Turns the loaded document into the string to compare. A reader that covers two fields joins
    // them with " | ", so one row can check both.
    std::function<std::string(const FeedDocument&)> field;
    std::string expected;
};

// Found by GoogleTest through argument-dependent lookup. A failure then shows the row's name,
// where the default for a struct like this would be a dump of its bytes.
void PrintTo(const FieldCase& row, std::ostream* out) {
    *out << row.name;
}

// Works for any row type with a name member, and serves both FieldCase and NamespaceCase. Without
// it the parameterized tests would be numbered by their position in the table.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

// Holds no state. Four tables are instantiated on it, so a change to its one test body affects all
// of them.
class FeedField : public ::testing::TestWithParam<FieldCase> {};

// The two assertions come before the read because many readers ask for item 0. ASSERT ends the
// test at once, so no reader runs on a document that did not load or has no item.
TEST_P(FeedField, ReadsAsTheFeedMeansIt) {
    const LoadedFeed loaded(GetParam().feed);
    ASSERT_EQ(loaded.status, FeedLoad::Loaded);
    ASSERT_EQ(loaded.feed.itemCount(), 1);
    EXPECT_EQ(GetParam().field(loaded.feed), GetParam().expected);
}

// Expected as one line of plain text: "Un&lt;br/&gt;deux" in an RSS channel title is to come out
// as "Un deux", with the break turned into a space.
std::string ChannelTitle(const FeedDocument& feed) {
    return feed.title();
}
// Covers the RSS description, the Atom 1.0 subtitle and the Atom 0.3 tagline alike. The expected
// value is HTML, so a plain-text subtitle keeps "&lt;blink&gt;" escaped.
std::string ChannelDescription(const FeedDocument& feed) {
    return feed.description();
}
// Titles are expected as plain text, even where the feed escaped twice: "AT&amp;amp;T" is
// "AT&amp;T" after XML parsing and has to read "AT&T". Escaped markup such as <b> around a word
// disappears, yet "Tips for <blink> and AT&T" has to keep its tag, because there the tag is part
// of the sentence.
std::string ItemTitle(const FeedDocument& feed) {
    return feed.itemTitle(0);
}
// The expected value is HTML. Text that the feed declares as plain must therefore be escaped
// again: an Atom summary written "a &lt; b" parses to "a < b" and is expected as "a &lt; b". Where
// the content is a picture or another type that cannot be shown, the summary is expected in its
// place.
std::string ItemDescription(const FeedDocument& feed) {
    return feed.itemDescription(0);
}
// Several categories arrive as one string: "Vie & ville" and "Art" are expected as "Vie & ville,
// Art" after the bar.
std::string ItemAuthorAndCategory(const FeedDocument& feed) {
    return feed.itemAuthor(0) + " | " + feed.itemCategory(0);
}
// Reads the Atom rights element in the table, where HTML markup is expected to be dropped: a
// paragraph around "© Ana" leaves only the words.
std::string ChannelCopyright(const FeedDocument& feed) {
    return feed.copyright();
}
// An item without comments leaves nothing after the bar, so such rows expect a trailing " | ".
std::string ItemLinkAndComments(const FeedDocument& feed) {
    return feed.itemLink(0) + " | " + feed.itemComments(0);
}
// A missing enclosure or source shows as "-", which keeps it apart from one that is present with
// an empty address.
std::string ItemEnclosureAndSource(const FeedDocument& feed) {
    const ParsedItem& item = feed.item(0);
    // Each url is read only after its optional has been checked. In the xml:base row the enclosure
    // resolves against its own base, while the source has no base above it and stays "rss.xml": a
    // base on one element does not reach its siblings.
    return (item.enclosure ? item.enclosure->url : "-") + " | " + (item.source ? item.source->url : "-");
}
// The call to image() both fills the struct and tells whether there is an image. The conditional
// operator evaluates it before either branch, so url and link are read only after they have been
// filled.
std::string ChannelLinkAndImage(const FeedDocument& feed) {
    FeedImage image;
    return feed.link() + " | " + (feed.image(image) ? image.url + " " + image.link : "-");
}
std::string DescriptionBases(const FeedDocument& feed) {
    return feed.descriptionBase() + " | " + feed.itemDescriptionBase(0);
}

// Dublin Core fills a field the format's own element leaves empty.
INSTANTIATE_TEST_SUITE_P(
    DublinCore, FeedField,
    ::testing::Values(
        FieldCase{"RssItemTitle", Rss("", "<dc:title>Titre DC</dc:title>"), ItemTitle, "Titre DC"},
        FieldCase{"RssItemOwnTitleFirst", Rss("", "<title>Titre</title><dc:title>Titre DC</dc:title>"),
                  ItemTitle, "Titre"},
        FieldCase{"RssItemDescription", Rss("", "<title>t</title><dc:description>Résumé DC</dc:description>"),
                  ItemDescription, "Résumé DC"},
        FieldCase{"RssItemOwnDescriptionFirst",
                  Rss("", "<title>t</title><description>Résumé</description><dc:description>Résumé "
                          "DC</dc:description>"),
                  ItemDescription, "Résumé"},
        FieldCase{"RssChannelTitle", Rss("<dc:title>Canal DC</dc:title>", "<title>t</title>"), ChannelTitle,
                  "Canal DC"},
        FieldCase{"RssChannelDescription",
                  Rss("<dc:description>À propos</dc:description>", "<title>t</title>"), ChannelDescription,
                  "À propos"},
        FieldCase{"RdfItemDescription",
                  Rdf("<title>c</title>", "<title>t</title><dc:description>Résumé "
                                          "DC</dc:description>"),
                  ItemDescription, "Résumé DC"},
        FieldCase{"RdfItemTitle", Rdf("<title>c</title>", "<dc:title>Titre DC</dc:title>"), ItemTitle,
                  "Titre DC"}),
    CaseName<FieldCase>);

// The format, the channel's title and the item's title and author, as one line.
std::string Summary(const FeedDocument& feed) {
    // The count is checked first so that item 0 is never asked of an empty feed. The parentheses
    // around the conditional are needed, since + binds tighter than ?: and the condition would
    // otherwise swallow the whole string.
    return std::string(FeedFormatName(feed.format())) + " | " + feed.title() + " | " +
           (feed.itemCount() > 0 ? feed.itemTitle(0) + " | " + feed.itemAuthor(0) : "no item");
}

// The attributes are inserted raw into the root tag, so each case decides on version and namespace
// by itself. The dc:creator in the item shows that module elements are still understood when the
// root is in a namespace of its own.
std::string NamespacedRss(const std::string& rootAttributes) {
    return "<rss " + rootAttributes + " " + kDc +
           "><channel><title>Canal</title><item><title>Un</title><dc:creator>Ana</dc:creator></item>"
           "</channel></rss>";
}

// The one summary is the expected value for the first load and for the load after saving.
struct NamespaceCase {
    const char* name;
    std::string feed;
    std::string summary;
};

void PrintTo(const NamespaceCase& row, std::ostream* out) {
    *out << row.name;
}

class RssInANamespace : public ::testing::TestWithParam<NamespaceCase> {};

// The table separates two ways to the version. A version attribute decides whatever the namespace
// is, so 0.91 in "urn:example:rss" reads as RSS 0.91; without the attribute, the namespace in the
// HarvardWithoutVersion row is enough for RSS 2.0. The Prefixed row has no creator, so its summary
// ends in an empty author.
TEST_P(RssInANamespace, ReadsAsRssOfItsVersionWithItsModules) {
    LoadedFeed loaded(GetParam().feed);
    ASSERT_EQ(loaded.status, FeedLoad::Loaded);
    EXPECT_EQ(Summary(loaded.feed), GetParam().summary);

    // Saved as plain RSS, it reads the same.
    ASSERT_TRUE(loaded.feed.save());
    // The raw bytes are read because the summary alone cannot show whether a namespace declaration
    // was written.
    const std::optional<std::string> saved = ReadWholeFile(loaded.dir / "feed.xml");
    ASSERT_TRUE(saved);
    // Matches only a default namespace declaration. Prefixed ones such as xmlns:dc=" have a colon
    // after xmlns and do not contain this text, so the module declarations may stay.
    EXPECT_EQ(saved->find("xmlns=\""), std::string::npos) << *saved;
    // Loads the saved bytes in a directory and document of their own, so nothing held in memory by
    // the first document can make the second summary match.
    const LoadedFeed reloaded(*saved);
    ASSERT_EQ(reloaded.status, FeedLoad::Loaded);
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

// Counterpart of the row without a version: a namespace that is not known for RSS gives no version
// either, so the load reports UnknownFormat. As a plain TEST it does not clash with the
// parameterized tests, whose suite name starts with "Namespaces/".
TEST(RssInANamespace, AnRssRootInAnotherNamespaceWithoutVersionIsNoFeed) {
    const LoadedFeed loaded(NamespacedRss("xmlns=\"urn:example:other\""));
    EXPECT_EQ(loaded.status, FeedLoad::UnknownFormat);
}

// Needed for content:encoded, in the same way as kDc for the dc: elements.
constexpr const char* kContent = "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"";

// Separate from Rss, whose root declares only the dc: prefix. Its row gives the item both a short
// description and content:encoded and expects the longer text to win, with its unescaped <p>
// element kept as markup.
std::string RssWithContent(const std::string& item) {
    return std::string("<rss version=\"2.0\" ") + kContent + "><channel><title>c</title><item>" + item +
           "</item></channel></rss>";
}

// Descriptions are HTML, whatever form the feed gives them.
INSTANTIATE_TEST_SUITE_P(
    ContentModes, FeedField,
    ::testing::Values(
        FieldCase{"Atom03Escaped",
                  Atom03("", "<content type=\"text/html\" mode=\"escaped\">&lt;p&gt;Un&lt;/p&gt;</content>"),
                  ItemDescription, "<p>Un</p>"},
        FieldCase{"Atom03XmlIsTheDefaultAndKeepsTheMarkup",
                  Atom03("", "<content type=\"application/xhtml+xml\"><div "
                             "xmlns=\"http://www.w3.org/1999/xhtml\"><p>Un <b>deux</b></p></div></content>"),
                  ItemDescription, "<p>Un <b>deux</b></p>"},
        FieldCase{"Atom03XmlHtmlWithoutADiv",
                  Atom03("", "<content type=\"text/html\" mode=\"xml\"><b>gras</b> et maigre</content>"),
                  ItemDescription, "<b>gras</b> et maigre"},
        FieldCase{
            "Atom03Base64Html",
            Atom03("",
                   "<content type=\"text/html\" mode=\"base64\">PHA+VW4g\n  PGI+ZGV1eDwvYj48L3A+</content>"),
            ItemDescription, "<p>Un <b>deux</b></p>"},
        FieldCase{"Atom03Base64Text",
                  Atom03("", "<content type=\"text/plain\" mode=\"base64\">YSA8IGIgJiBj</content>"),
                  ItemDescription, "a &lt; b &amp; c"},
        FieldCase{"Atom03Base64PictureShowsNothingAndTheSummaryStands",
                  Atom03("", "<summary>Résumé</summary><content type=\"image/png\" "
                             "mode=\"base64\">wolQTkcuLi4u</content>"),
                  ItemDescription, "Résumé"},
        FieldCase{"Atom03PlainTextByDefault", Atom03("", "<summary>a &lt; b</summary>"), ItemDescription,
                  "a &lt; b"},
        FieldCase{"Atom10Text", Atom10("", "<content>Tips for &lt;blink&gt; and AT&amp;T</content>"),
                  ItemDescription, "Tips for &lt;blink&gt; and AT&amp;T"},
        FieldCase{"Atom10Html", Atom10("", "<content type=\"html\">&lt;p&gt;Un&lt;/p&gt;</content>"),
                  ItemDescription, "<p>Un</p>"},
        FieldCase{"Atom10Xhtml",
                  Atom10("", "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">Un "
                             "<em>deux</em> &amp; trois</div></content>"),
                  ItemDescription, "Un <em>deux</em> &amp; trois"},
        FieldCase{"Atom10TextMediaType", Atom10("", "<content type=\"text/csv\">a,&lt;b&gt;</content>"),
                  ItemDescription, "a,&lt;b&gt;"},
        FieldCase{"Atom10OtherMediaTypeShowsNothing",
                  Atom10("", "<summary>Résumé</summary><content type=\"application/pdf\">JVBERi0=</content>"),
                  ItemDescription, "Résumé"},
        FieldCase{"Atom10SubtitleIsHtml",
                  Atom10("<subtitle>Tips for &lt;blink&gt; and AT&amp;T</subtitle>", ""), ChannelDescription,
                  "Tips for &lt;blink&gt; and AT&amp;T"},
        FieldCase{
            "Atom03TaglineHtml",
            Atom03("<tagline type=\"text/html\" mode=\"escaped\">&lt;i&gt;Vite&lt;/i&gt;</tagline>", ""),
            ChannelDescription, "<i>Vite</i>"},
        FieldCase{"RssDescriptionWithElements", Rss("", "<description>Hello <b>world</b></description>"),
                  ItemDescription, "Hello <b>world</b>"},
        FieldCase{"RssDescriptionEscapedAndElements",
                  Rss("", "<description>&lt;i&gt;a&lt;/i&gt; <b>b</b> <![CDATA[<u>c</u>]]></description>"),
                  ItemDescription, "<i>a</i> <b>b</b> <u>c</u>"},
        FieldCase{"RssContentEncodedWithElements",
                  RssWithContent("<description>court</description><content:encoded><p>Un "
                                 "long texte</p></content:encoded>"),
                  ItemDescription, "<p>Un long texte</p>"},
        FieldCase{"RssChannelDescriptionWithElements", Rss("<description>Le <b>blog</b></description>", ""),
                  ChannelDescription, "Le <b>blog</b>"},
        FieldCase{"RdfDescriptionWithElements",
                  Rdf("<title>c</title>", "<description>Hello <b>world</b></description>"), ItemDescription,
                  "Hello <b>world</b>"}),
    CaseName<FieldCase>);

// Titles, names, categories and rights are plain text on one line.
INSTANTIATE_TEST_SUITE_P(
    PlainText, FeedField,
    ::testing::Values(
        FieldCase{"Atom10TextTitleKeepsWhatLooksLikeMarkup",
                  Atom10("", "<title>Tips for &lt;blink&gt; and AT&amp;T</title>"), ItemTitle,
                  "Tips for <blink> and AT&T"},
        FieldCase{"Atom10HtmlTitle",
                  Atom10("", "<title type=\"html\">&lt;b&gt;Gras&lt;/b&gt; &amp;amp; maigre</title>"),
                  ItemTitle, "Gras & maigre"},
        FieldCase{"Atom10XhtmlTitle",
                  Atom10("", "<title type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">Un "
                             "<b>deux</b></div></title>"),
                  ItemTitle, "Un deux"},
        FieldCase{"Atom03EscapedHtmlTitle",
                  Atom03("", "<title type=\"text/html\" mode=\"escaped\">A&amp;amp;B</title>"), ItemTitle,
                  "A&B"},
        FieldCase{"Atom10HtmlRights", Atom10("<rights type=\"html\">&lt;p&gt;© Ana&lt;/p&gt;</rights>", ""),
                  ChannelCopyright, "© Ana"},
        FieldCase{"RssTitleWithEscapedMarkup", Rss("", "<title>&lt;b&gt;Gras&lt;/b&gt; du jour</title>"),
                  ItemTitle, "Gras du jour"},
        FieldCase{"RssTitleEscapedTwice", Rss("", "<title>AT&amp;amp;T</title>"), ItemTitle, "AT&T"},
        FieldCase{"RssTitleAboutMarkupKeepsIt", Rss("", "<title>Tips for &lt;blink&gt; and AT&amp;T</title>"),
                  ItemTitle, "Tips for <blink> and AT&T"},
        FieldCase{"RssTitleOnSeveralLines", Rss("", "<title>\n  Un\n    deux\t trois\n</title>"), ItemTitle,
                  "Un deux trois"},
        FieldCase{"RssTitleWithElements", Rss("", "<title>Un <b>deux</b></title>"), ItemTitle, "Un deux"},
        FieldCase{"RssChannelTitleWithALineBreak", Rss("<title>Un&lt;br/&gt;deux</title>", ""), ChannelTitle,
                  "Un deux"},
        FieldCase{"RssAuthorAndCategory",
                  Rss("", "<author>ana@site.example (Ana\n  Lima)</author><category>Vie &amp;amp; "
                          "ville</category><category>Art</category>"),
                  ItemAuthorAndCategory, "ana@site.example (Ana Lima) | Vie & ville, Art"},
        FieldCase{"RdfTitleWithEscapedMarkup",
                  Rdf("<title>c</title>", "<title>&lt;i&gt;Un&lt;/i&gt;</title>"), ItemTitle, "Un"}),
    CaseName<FieldCase>);

constexpr const char* kBase = "xml:base=\"http://site.example/blog/\"";

// xml:base, wherever it stands, is the base of the relative addresses below it.
INSTANTIATE_TEST_SUITE_P(
    XmlBase, FeedField,
    ::testing::Values(
        FieldCase{"RssOnTheChannel",
                  "<rss version=\"2.0\"><channel " + std::string(kBase) +
                      "><title>c</title><link>/</link><image><url>logo.png</url><title>c</title><link>.</"
                      "link></image>"
                      "<item><link>billet</link><comments>billet#avis</comments></item></channel></rss>",
                  ItemLinkAndComments,
                  "http://site.example/blog/billet | http://site.example/blog/billet#avis"},
        FieldCase{"RssChannelLinkAndImage",
                  "<rss version=\"2.0\"><channel " + std::string(kBase) +
                      "><title>c</title><link>/</link><image><url>logo.png</url><title>c</title><link>.</"
                      "link></image>"
                      "<item><title>t</title></item></channel></rss>",
                  ChannelLinkAndImage,
                  "http://site.example/ | http://site.example/blog/logo.png http://site.example/blog/"},
        FieldCase{"RssOnTheItemAndTheField",
                  Rss("", "<link xml:base=\"http://autre.example/\">a</link><enclosure url=\"son.mp3\" "
                          "type=\"audio/mpeg\" length=\"1\" xml:base=\"http://media.example/\"/><source "
                          "url=\"rss.xml\">Source</source>"),
                  ItemEnclosureAndSource, "http://media.example/son.mp3 | rss.xml"},
        FieldCase{"RssAbsoluteAddressStays",
                  "<rss version=\"2.0\"><channel " + std::string(kBase) +
                      "><title>c</title><item><link>https://ailleurs.example/x</link></item></channel></rss>",
                  ItemLinkAndComments, "https://ailleurs.example/x | "},
        FieldCase{"RdfOnTheItem",
                  Rdf("<title>c</title>", "<link xml:base=\"http://site.example/a/\">b</link>"),
                  ItemLinkAndComments, "http://site.example/a/b | "},
        FieldCase{"DescriptionsKnowTheirBase",
                  "<rss version=\"2.0\"><channel " + std::string(kBase) +
                      "><title>c</title><description>d</description><item "
                      "xml:base=\"billets/\"><description>&lt;img "
                      "src=\"a.png\"&gt;</description></item></channel></rss>",
                  DescriptionBases, "http://site.example/blog/ | http://site.example/blog/billets/"},
        FieldCase{"NoBaseNoDescriptionBase",
                  Rss("<description>d</description>", "<description>x</description>"), DescriptionBases,
                  " | "}),
    CaseName<FieldCase>);

} // namespace
} // namespace tamsik
