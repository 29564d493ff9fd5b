/*
 * Checks the HTML pages written for a channel and for an item, and two small formatters for file
 * names and byte sizes. A page test loads a feed from a fixture or from text, asserts that it
 * loaded, renders a page and compares it either whole or by line after Lines has split it. Those
 * line indexes depend on the page layout, so a line added to a page shifts them. The page of the
 * hostile item is instead parsed again with libxml2, and its elements and attributes are searched
 * for forbidden ones. Tests that compare a printed date set the time zone first.
 */
#include "reading/core/PageWriter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/ScopedTimeZone.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"
#include "support/core/Xml.h"

namespace tamsik {
namespace {

std::filesystem::path PageFixture(const std::string& name) {
    return std::filesystem::path(TAMSIK_TEST_FIXTURES) / "reading" / "core" / "fixtures" / name;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps line ends as given. The stream closes when the function returns, so the
    // file is complete before the next step reads it.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A feed loaded from its text, in a directory of its own that goes with it.
class LoadedFeed {
public:
    explicit LoadedFeed(const std::string& text)
        : m_status(m_feed.loadBytes(text)) {}
    static LoadedFeed FromFixture(const std::string& name) {
        // The fixture must exist, as the result of the read is dereferenced at once. Returning the
        // temporary directly builds the object in the caller's variable, so LoadedFeed needs
        // neither a copy nor a move.
        return LoadedFeed(*ReadWholeFile(PageFixture(name)));
    }

    bool loaded() const { return m_status == FeedLoad::Loaded; }
    const FeedDocument& feed() const { return m_feed; }

private:
    // Has to stay declared before m_status: members are initialised in declaration order, and the
    // status comes from a call on the feed.
    FeedDocument m_feed;
    FeedLoad m_status;
};

// Both arguments go in unescaped, so a caller passes XML and escapes any HTML in it. An empty item
// leaves the item element out and gives a channel without items.
std::string Rss(const std::string& channelExtra, const std::string& item) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>T</title>"
           "<link>http://ex.example/</link><description>D</description>" +
           channelExtra + (item.empty() ? std::string() : "<item>" + item + "</item>") + "</channel></rss>";
}

std::vector<std::string> Lines(const std::string& page) {
    // A lone line feed stays inside its line. What follows the last CRLF is added too, so n breaks
    // give n + 1 lines and an empty page gives one empty line; the closing tags of a page, which
    // have no line end, are counted this way.
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end = page.find("\r\n"); end != std::string::npos; end = page.find("\r\n", begin)) {
        lines.push_back(page.substr(begin, end - begin));
        begin = end + 2;
    }
    lines.push_back(page.substr(begin));
    return lines;
}

// The dates below are shown on the Paris clock, whatever the machine's own zone.
class ItemPageOnParisClock : public ::testing::Test {
private:
    // As a member of the fixture class the zone is set before the test body runs and lasts until
    // it has finished.
    test::ScopedTimeZone m_zone{"Europe/Paris"};
};

// Brings its own CRLF. The expected pages begin with a std::string because two character pointers
// cannot be joined with +.
constexpr const char* kHeadLine = "<head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"style.css\" "
                                  "type=\"text/css\" /></head>\r\n";

TEST(ChannelPage, ShowsImageTitleDescriptionAndSiteLinkInTheTwoCellTable) {
    const LoadedFeed loaded = LoadedFeed::FromFixture("channel_with_large_image.xml");
    ASSERT_TRUE(loaded.loaded());
    // One literal is split after \xAE because a hexadecimal escape takes in all hex digits that
    // follow, and the c of the next letters is one. The title and the alt text are escaped, while
    // the description goes in as markup, which here puts one paragraph inside another.
    EXPECT_EQ(ChannelPage(loaded.feed()),
              std::string("<html>\r\n") + kHeadLine +
                  "<body><div id=\"frame\">\r\n"
                  "<table width=\"95%\" cellspacing=\"10\"><tr><td width=\"144px\" valign=\"top\">\r\n"
                  "<a href=\"http://cafe.example/\"><img src=\"http://cafe.example/logo.png\" alt=\"Logo "
                  "&quot;Caf\xC3\xA9&quot;\" width=\"144\" height=\"400\" title=\"Le logo\" /></a></td>\r\n"
                  "<td valign=\"top\"><h1>Le Caf\xC3\xA9 &amp; Cie</h1>\r\n"
                  "<p id=\"content\"><p>Nouvelles <b>fra\xC3\xAE"
                  "ches</b> <a href=\"http://cafe.example/blog/archives/\">archives</a></p></p>\r\n"
                  "<p id=\"link\"><img src=\"slien.gif\" />&nbsp;<a href=\"http://cafe.example/blog/\">Site "
                  "web</a></p></td>\r\n"
                  "</tr></table></div></body></html>");
}

// An Atom subtitle is HTML: text about markup shows as written, not as markup the page drops.
TEST(ChannelPage, AtomSubtitleInTextShowsItsAngleBracketsAndAmpersand) {
    const LoadedFeed loaded("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title><subtitle>Tips for "
                            "&lt;blink&gt; and AT&amp;T</subtitle></feed>");
    ASSERT_TRUE(loaded.loaded());
    const std::vector<std::string> lines = Lines(ChannelPage(loaded.feed()));
    // Stops the test before an index could run past the lines. The description is at index 6:
    // html, head, body, table, image cell and title take 0 to 5.
    ASSERT_GT(lines.size(), 6U);
    EXPECT_EQ(lines[6], "<p id=\"content\">Tips for &lt;blink&gt; and AT&amp;T</p>");
}

TEST(ChannelPage, WithoutAnImageKeepsTheFirstCellEmpty) {
    const LoadedFeed loaded = LoadedFeed::FromFixture("channel_without_image.xml");
    ASSERT_TRUE(loaded.loaded());
    // The image cell is still opened and its line holds just the closing tag, so title,
    // description and link keep the line positions they have with an image.
    EXPECT_EQ(ChannelPage(loaded.feed()),
              std::string("<html>\r\n") + kHeadLine +
                  "<body><div id=\"frame\">\r\n"
                  "<table width=\"95%\" cellspacing=\"10\"><tr><td width=\"144px\" valign=\"top\">\r\n"
                  "</td>\r\n"
                  "<td valign=\"top\"><h1>Radio</h1>\r\n"
                  "<p id=\"content\">Emissions</p>\r\n"
                  "<p id=\"link\"><img src=\"slien.gif\" />&nbsp;<a href=\"http://radio.example/\">Site "
                  "web</a></p></td>\r\n"
                  "</tr></table></div></body></html>");
}

struct ImageCase {
    const char* name;
    std::string imageElements; // inside <image>, after url, title and link
    std::string imageLine;     // the page's fifth line
};

void PrintTo(const ImageCase& row, std::ostream* out) {
    *out << row.name;
}

class ChannelImageSize : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ChannelImageSize, FollowsTheSizeRules) {
    // The url, title and link of the image are the same for each row, so differences in the result
    // come from the size and description elements alone.
    const LoadedFeed loaded(
        Rss("<image><url>http://ex.example/i.png</url><title>I</title><link>http://ex.example/</link>" +
                GetParam().imageElements + "</image>",
            ""));
    ASSERT_TRUE(loaded.loaded());
    const std::vector<std::string> lines = Lines(ChannelPage(loaded.feed()));
    ASSERT_GT(lines.size(), 4U);
    EXPECT_EQ(lines[4], GetParam().imageLine);
}

// A missing width becomes 88 and a missing height 31, independently, so a height of 20 alone gives
// 88 by 20. Oversized images are cut to 144 by 400 without keeping their proportions: 200 by 500
// is a ratio of 0.40, 144 by 400 one of 0.36. A description that is present but empty writes no
// title attribute.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ChannelImageSize,
    ::testing::Values(
        ImageCase{
            "without width and height it is 88 by 31", "",
            "<a href=\"http://ex.example/\"><img src=\"http://ex.example/i.png\" alt=\"I\" width=\"88\" "
            "height=\"31\" /></a></td>"},
        ImageCase{
            "a large image is shown at most 144 by 400", "<width>200</width><height>500</height>",
            "<a href=\"http://ex.example/\"><img src=\"http://ex.example/i.png\" alt=\"I\" width=\"144\" "
            "height=\"400\" /></a></td>"},
        ImageCase{
            "a small image keeps its size", "<width>100</width><height>50</height>",
            "<a href=\"http://ex.example/\"><img src=\"http://ex.example/i.png\" alt=\"I\" width=\"100\" "
            "height=\"50\" /></a></td>"},
        ImageCase{
            "an image of exactly the largest size keeps it", "<width>144</width><height>400</height>",
            "<a href=\"http://ex.example/\"><img src=\"http://ex.example/i.png\" alt=\"I\" width=\"144\" "
            "height=\"400\" /></a></td>"},
        ImageCase{
            "each missing measure takes its own default", "<height>20</height>",
            "<a href=\"http://ex.example/\"><img src=\"http://ex.example/i.png\" alt=\"I\" width=\"88\" "
            "height=\"20\" /></a></td>"},
        ImageCase{
            "a description becomes the title",
            "<width>10</width><height>10</height><description>Le "
            "logo</description>",
            "<a href=\"http://ex.example/\"><img src=\"http://ex.example/i.png\" alt=\"I\" width=\"10\" "
            "height=\"10\" title=\"Le logo\" /></a></td>"},
        ImageCase{
            "an empty description writes no title", "<description></description>",
            "<a href=\"http://ex.example/\"><img src=\"http://ex.example/i.png\" alt=\"I\" width=\"88\" "
            "height=\"31\" /></a></td>"}));

TEST_F(ItemPageOnParisClock, ShowsTitleDescriptionSourceAuthorDateAndLink) {
    const LoadedFeed loaded = LoadedFeed::FromFixture("item_source_author_date.xml");
    ASSERT_TRUE(loaded.loaded());
    // Fixes the order of the parts and how each is written: angle brackets in the item title and
    // the source name come out as entities, while the description keeps its markup.
    EXPECT_EQ(ItemPage(loaded.feed(), 0),
              std::string("<html>\r\n") + kHeadLine +
                  "<body><div id=\"frame\"><h1>Prix &lt;en hausse&gt; &amp; caf\xC3\xA9</h1>\r\n"
                  "<p id=\"content\"><p>Le <em>caf\xC3\xA9</em> monte : <img "
                  "src=\"http://cafe.example/img/tasse.png\" alt=\"tasse\" /></p></p>\r\n"
                  "<p id=\"source\">[ <span>Source : </span><a href=\"http://autre.example/rss\">Autre "
                  "&lt;radio&gt;</a> ]</p>\r\n"
                  "<p id=\"author\">Par ana@cafe.example (Ana) le 07/09/2002 12:00:00</p>\r\n"
                  "<p id=\"link\"><img src=\"slien.gif\" />&nbsp;<a "
                  "href=\"http://cafe.example/2002/09/prix.html\">Voir le site</a></p>\r\n"
                  "</div></body></html>");
}

// The page of an item without source whose author line, if any, is `authorLine`.
std::string PlainItemPage(const std::string& authorLine) {
    // An empty author line takes its CRLF with it, so the page is one line shorter and has no gap.
    // The content paragraph is expected even though these items have no description.
    return std::string("<html>\r\n") + kHeadLine +
           "<body><div id=\"frame\"><h1>Billet</h1>\r\n"
           "<p id=\"content\"></p>\r\n" +
           (authorLine.empty() ? std::string() : authorLine + "\r\n") +
           "<p id=\"link\"><img src=\"slien.gif\" />&nbsp;<a "
           "href=\"http://ex.example/b\">Voir le site</a></p>\r\n"
           "</div></body></html>";
}

struct AuthorLineCase {
    const char* name;
    std::string itemElements; // besides title and link
    std::string authorLine;   // empty: no author line
};

void PrintTo(const AuthorLineCase& row, std::ostream* out) {
    *out << row.name;
}

class ItemAuthorLine : public ::testing::TestWithParam<AuthorLineCase> {};

TEST_P(ItemAuthorLine, NamesTheAuthorWithTheDateOnlyWhenTheDateReads) {
    // In UTC the 10:00:00 GMT of the rows prints unchanged, whatever zone the machine is in.
    const test::ScopedTimeZone utc("UTC");
    const LoadedFeed loaded(
        Rss("", "<title>Billet</title><link>http://ex.example/b</link>" + GetParam().itemElements));
    ASSERT_TRUE(loaded.loaded());
    EXPECT_EQ(ItemPage(loaded.feed(), 0), PlainItemPage(GetParam().authorLine));
}

// The author decides whether there is a line at all: a date alone writes none. A date that cannot
// be read is left out instead of being copied as text. In the row with markup in the name, reading
// the feed decodes the entities, so the page has to escape them again.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemAuthorLine,
    ::testing::Values(
        AuthorLineCase{"neither author nor date", "", ""},
        AuthorLineCase{"an author without a date", "<author>ana@ex.example</author>",
                       "<p id=\"author\">Par ana@ex.example</p>"},
        AuthorLineCase{"a date without an author", "<pubDate>Sat, 07 Sep 2002 10:00:00 GMT</pubDate>", ""},
        AuthorLineCase{"an author with a date that is no date",
                       "<author>ana@ex.example</author><pubDate>demain matin</pubDate>",
                       "<p id=\"author\">Par ana@ex.example</p>"},
        AuthorLineCase{"an author with markup and a date that is no date",
                       "<author>Ana &lt;b&gt;&amp; Léo</author><pubDate>TBA</pubDate>",
                       "<p id=\"author\">Par Ana &lt;b&gt;&amp; Léo</p>"},
        AuthorLineCase{"an author with a date",
                       "<author>ana@ex.example</author><pubDate>Sat, 07 Sep 2002 10:00:00 GMT</pubDate>",
                       "<p id=\"author\">Par ana@ex.example le 07/09/2002 10:00:00</p>"}));

TEST_F(ItemPageOnParisClock, AuthorLineLeavesTheTimeOutAtMidnight) {
    // Midnight is judged on the local clock: 00:00:00 +0200 is 22:00 GMT on 6 September, which is
    // 00:00 on the 7th in Paris summer time. The same test made in UTC would find the 6th, with a
    // time to show.
    const LoadedFeed loaded(Rss("",
                                "<title>Billet</title><link>http://ex.example/b</link><author>Ana</author>"
                                "<pubDate>Sat, 07 Sep 2002 00:00:00 +0200</pubDate>"));
    ASSERT_TRUE(loaded.loaded());
    const std::vector<std::string> lines = Lines(ItemPage(loaded.feed(), 0));
    ASSERT_GT(lines.size(), 4U);
    EXPECT_EQ(lines[4], "<p id=\"author\">Par Ana le 07/09/2002</p>");
}

TEST(ItemPage, RelativeItemLinkResolvesAgainstTheSite) {
    // Resolution takes two steps: the item link is completed from the channel link, and the
    // address in the description is then read against the item's. That is why suite becomes
    // /2024/05/suite and not /suite.
    const LoadedFeed loaded(Rss("", "<title>Billet</title><link>/2024/05/billet</link>"
                                    "<description>&lt;a href=\"suite\"&gt;suite&lt;/a&gt;</description>"));
    ASSERT_TRUE(loaded.loaded());
    const std::vector<std::string> lines = Lines(ItemPage(loaded.feed(), 0));
    // Without source and author lines a page has six lines: html, head, title, content, link and
    // the closing tags.
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[3], "<p id=\"content\"><a href=\"http://ex.example/2024/05/suite\">suite</a></p>");
    EXPECT_EQ(lines[4], "<p id=\"link\"><img src=\"slien.gif\" />&nbsp;<a "
                        "href=\"http://ex.example/2024/05/billet\">Voir le site</a></p>");
}

TEST(ItemPage, RelativeAddressesInTheDescriptionReadAgainstTheXmlBaseOfTheItem) {
    // The base makes the difference here: read against the item link, a.png would sit at the root
    // of the site, whereas /images/ leads to /images/a.png.
    const LoadedFeed loaded(
        Rss("", "<title>Billet</title><link>http://ex.example/b</link>"
                "<description xml:base=\"/images/\">&lt;img src=\"a.png\"&gt;</description>"));
    ASSERT_TRUE(loaded.loaded());
    const std::vector<std::string> lines = Lines(ItemPage(loaded.feed(), 0));
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[3], "<p id=\"content\"><img src=\"http://ex.example/images/a.png\" /></p>");
}

TEST(ItemPage, JavascriptItemLinkLeavesTheSiteLinkEmpty) {
    const LoadedFeed loaded(Rss("", "<title>Billet</title><link>javascript:alert(1)</link>"));
    ASSERT_TRUE(loaded.loaded());
    const std::vector<std::string> lines = Lines(ItemPage(loaded.feed(), 0));
    ASSERT_EQ(lines.size(), 6U);
    // The script address is dropped but its paragraph stays, with an empty href, so the page keeps
    // its six lines.
    EXPECT_EQ(lines[4], "<p id=\"link\"><img src=\"slien.gif\" />&nbsp;<a href=\"\">Voir le site</a></p>");
}

// Every element and attribute of a page, parsed back the way a browser would.
struct PageNodes {
    std::vector<std::string> elements;
    // One flat list, without the owning element, is enough because the checks apply to an
    // attribute wherever it stands.
    std::vector<std::pair<std::string, std::string>> attributes; // name, value
};

// Goes through siblings in the loop and children by recursion, so elements are listed in document
// order. Text and comment nodes are skipped, as they are neither elements nor carriers of
// attributes.
void Collect(xmlNode* node, PageNodes& nodes) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        nodes.elements.emplace_back(reinterpret_cast<const char*>(node->name));
        for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
            // The 1 asks libxml2 to substitute entities, so the checks see the value a browser
            // would act on. The call allocates the string and leaves it to the caller to free,
            // hence the owning pointer. It is null for an attribute without a value, which is
            // stored as an empty string.
            const XmlCharPtr value(xmlNodeListGetString(node->doc, attribute->children, 1));
            nodes.attributes.emplace_back(reinterpret_cast<const char*>(attribute->name),
                                          value ? reinterpret_cast<const char*>(value.get()) : "");
        }
        Collect(node->children, nodes);
    }
}

// Changes the ASCII letters A to Z alone, independent of the locale, so the bytes of UTF-8 letters
// stay as they are.
std::string Lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

TEST_F(ItemPageOnParisClock, OfAHostileItemHoldsNothingThatRunsOrReadsLocalFiles) {
    test::TemporaryDirectory dir;
    // The phrase stands in a real file whose path is put into the feed. Finding the phrase in the
    // page would mean the file was read, and finding the file name would mean the page still
    // points to it.
    const std::string secret = "texte secret du canari 4f1c";
    WriteFile(dir / "canary.txt", secret);
    std::string feedText = *ReadWholeFile(PageFixture("hostile_item.xml"));
    const std::size_t at = feedText.find("CANARY_PATH");
    // Without the placeholder the feed would not mention the file and the checks below would prove
    // nothing; replace would also throw for npos. The 11 passed to it is the length of
    // CANARY_PATH.
    ASSERT_NE(at, std::string::npos);
    feedText.replace(at, 11, (dir / "canary.txt").string());
    const LoadedFeed loaded(feedText);
    ASSERT_TRUE(loaded.loaded());

    const std::string page = ItemPage(loaded.feed(), 0);
    EXPECT_EQ(page.find(secret), std::string::npos);
    EXPECT_EQ(page.find("canary.txt"), std::string::npos);

    // RECOVER builds a tree even from broken markup, NONET keeps the parser off the network, and
    // the other two flags silence its messages. Searching the tree instead of the text keeps
    // escaped text from being taken for an element.
    const XmlDocPtr doc(
        htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                       HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER));
    ASSERT_TRUE(doc);
    PageNodes nodes;
    Collect(xmlDocGetRootElement(doc.get()), nodes);
    for (const std::string& element : nodes.elements) {
        // These elements run code, frame or embed other documents, collect input or, like base,
        // change how addresses are read. Elements are compared by their full name, so the div with
        // the id frame is not affected.
        for (const char* forbidden :
             {"script", "style", "iframe", "frame", "frameset", "object", "embed", "applet", "form", "input",
              "button", "textarea", "select", "base", "svg"}) {
            EXPECT_NE(element, forbidden);
        }
    }
    // The page's own charset declaration and stylesheet are its only meta and link elements.
    EXPECT_EQ(std::count(nodes.elements.begin(), nodes.elements.end(), "meta"), 1);
    EXPECT_EQ(std::count(nodes.elements.begin(), nodes.elements.end(), "link"), 1);
    // Together with the two counts this shows that the one meta and the one link are those of the
    // page head, so none came from the item.
    EXPECT_NE(page.find("<head><meta charset=\"utf-8\"><link rel=\"stylesheet\""), std::string::npos);
    for (const auto& [name, value] : nodes.attributes) {
        const std::string lowered = Lowered(name);
        // Event handler attributes such as onclick all begin with on, so the prefix covers them
        // without a list.
        EXPECT_FALSE(lowered.starts_with("on")) << name << "=" << value;
        EXPECT_NE(lowered, "style") << value;
        std::string address = Lowered(value);
        // Browsers ignore tabs and line breaks inside an address, so a scheme split by one would
        // still work. Removing the bytes up to 0x20 lets the prefix test see it whole. The cast
        // matters for bytes from 0x80 up, which a signed char would make negative and so have
        // removed too.
        std::erase_if(address, [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
        for (const char* scheme : {"javascript:", "vbscript:", "file:"}) {
            EXPECT_FALSE(address.starts_with(scheme)) << name << "=" << value;
        }
        // Data addresses are accepted in one place, a src whose content is declared as an image.
        EXPECT_FALSE(address.starts_with("data:") && !(name == "src" && address.starts_with("data:image/")))
            << name << "=" << value;
    }
    // The harmless part of the description is still there.
    EXPECT_NE(page.find("<p>Bonjour</p>"), std::string::npos);
    // The checks for forbidden content would also pass for an empty page, so harmless fragments of
    // the description have to be present.
    EXPECT_NE(page.find("<div>Fond</div>"), std::string::npos);
}

struct FileNameCase {
    const char* url;
    const char* fileName;
};

void PrintTo(const FileNameCase& row, std::ostream* out) {
    *out << '"' << row.url << "\" gives \"" << row.fileName << '"';
}

class FileNameFromURLTable : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(FileNameFromURLTable, IsThePartAfterTheLastSlash) {
    EXPECT_EQ(FileNameFromURL(GetParam().url), GetParam().fileName);
}

// The cut is made at the last slash of the whole text without splitting the address into parts, so
// the slash inside the query get?f=a/b.mp3 counts and leaves b.mp3. A trailing slash gives an
// empty name, and text without a slash comes back whole.
INSTANTIATE_TEST_SUITE_P(Urls, FileNameFromURLTable,
                         ::testing::Values(FileNameCase{"http://radio.example/emissions/e1.mp3", "e1.mp3"},
                                           FileNameCase{"e1.mp3", "e1.mp3"},
                                           FileNameCase{"http://radio.example/", ""},
                                           FileNameCase{"http://radio.example/get?f=a/b.mp3", "b.mp3"},
                                           FileNameCase{"", ""}));

struct ByteSizeCase {
    std::int32_t bytes;
    const char* text;
};

void PrintTo(const ByteSizeCase& row, std::ostream* out) {
    *out << row.bytes << " gives \"" << row.text << '"';
}

class FormatByteSizeTable : public ::testing::TestWithParam<ByteSizeCase> {};

TEST_P(FormatByteSizeTable, RoundsHalvesToEven) {
    EXPECT_EQ(FormatByteSize(GetParam().bytes), GetParam().text);
}

// 1536 bytes are 1.5 Ko and round to 2; 2560 are 2.5 and also round to 2, while 2561 lies just
// above the half and gives 3. 1048575 is one byte short of a Mo and would round to 1024 Ko, but it
// is shown as 1 Mo. 5000000 / 1048576 is about 4.77, hence 5 Mo. The largest row still fits in 32
// signed bits and gives a text without an exact figure.
INSTANTIATE_TEST_SUITE_P(Sizes, FormatByteSizeTable,
                         ::testing::Values(ByteSizeCase{0, "0 o"}, ByteSizeCase{1023, "1023 o"},
                                           ByteSizeCase{1024, "1 Ko"}, ByteSizeCase{1536, "2 Ko"},
                                           ByteSizeCase{2560, "2 Ko"}, ByteSizeCase{2561, "3 Ko"},
                                           ByteSizeCase{1048575, "1 Mo"}, ByteSizeCase{5000000, "5 Mo"},
                                           ByteSizeCase{2000000000, "> 1 Go"}));

} // namespace
} // namespace tamsik
