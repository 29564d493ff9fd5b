/*
 * Checks what FeedDocument reads from each supported feed format and how load classifies files it
 * can't take. One fixture per format is copied to a temporary directory, loaded and passed to a
 * check function that compares the fields. A second table pairs short byte strings with the status
 * they must load with. The remaining tests cover format names, loading from memory, missing and
 * oversized files, and a failed load over a document already held.
 */
#include <functional>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedFixtures.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

// Pairs a fixture file with the checks for it; the file name also serves as the name of the test.
struct FormatCase {
    const char* fixture;
    // Returns void because the ASSERT macros inside it leave the function with a plain return. A
    // failed one ends the check early, and the test has nothing left to do after it.
    std::function<void(const FeedDocument&)> check;
};

void PrintTo(const FormatCase& row, std::ostream* out) {
    *out << row.fixture;
}

class FeedFormats : public ::testing::TestWithParam<FormatCase> {};

// Loads a copy, so that the fixtures stay as they are whatever the document writes.
TEST_P(FeedFormats, MapEveryFieldOfTheFormat) {
    test::TemporaryDirectory dir;
    std::filesystem::copy_file(test::FeedFixture(GetParam().fixture), dir / "feed.xml");
    FeedDocument feed;
    // A fatal check, since every expectation in the row would fail after a failed load and hide
    // the real cause.
    ASSERT_EQ(feed.load(dir / "feed.xml"), FeedLoad::Loaded);
    ASSERT_TRUE(feed.isLoaded());
    GetParam().check(feed);
}

// image() tells by its return value whether the feed has an image, so the content of the argument
// is not looked at here.
void ExpectNoImage(const FeedDocument& feed) {
    FeedImage image;
    EXPECT_FALSE(feed.image(image));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FeedFormats,
    ::testing::Values(
        FormatCase{"rss091_html_entities.xml",
                   [](const FeedDocument& f) {
                       // The numbers are indexes into the list of names in NameEveryFormatNumber
                       // below, where 0 is RSS 0.91. They don't follow the version order: RDF 1.0
                       // is 2 and RSS 2.0 is 3.
                       EXPECT_EQ(f.format(), 0);
                       // The space after "Café" is U+00A0, a no-break space; an ordinary space in
                       // its place would not compare equal.
                       EXPECT_EQ(f.title(), "Le Café\u00A0du coin");
                       EXPECT_EQ(f.link(), "http://cafe.example/");
                       EXPECT_EQ(f.description(), "Nouvelles « fraîches »");
                       EXPECT_EQ(f.language(), "fr");
                       EXPECT_EQ(f.copyright(), "© 2002 Café");
                       EXPECT_EQ(f.managingEditor(), "redac@cafe.example");
                       EXPECT_EQ(f.webMaster(), "web@cafe.example");
                       // The ttl is text rather than a number: empty here, "90" for the RSS 2.0
                       // fixture.
                       EXPECT_EQ(f.ttl(), "");
                       FeedImage image;
                       ASSERT_TRUE(f.image(image));
                       EXPECT_EQ(image.url, "http://cafe.example/logo.gif");
                       EXPECT_EQ(image.title, "Logo");
                       EXPECT_EQ(image.link, "http://cafe.example/");
                       EXPECT_EQ(image.width, 200);
                       EXPECT_EQ(image.height, 40);
                       EXPECT_EQ(image.description, "Le logo");
                       // One expectation covers all four module flags, so a failure says that at
                       // least one is set but not which.
                       EXPECT_FALSE(f.usesContentModule() || f.usesWellFormedWeb() || f.usesDublinCore() ||
                                    f.usesItunes());
                       ASSERT_EQ(f.itemCount(), 1);
                       EXPECT_EQ(f.itemTitle(0), "Première");
                       EXPECT_EQ(f.itemLink(0), "http://cafe.example/1");
                       // The description is markup, so the tags stay in the expected text.
                       EXPECT_EQ(f.itemDescription(0), "<b>Gras</b> & café");
                       EXPECT_EQ(f.itemAuthor(0), "");
                       EXPECT_EQ(f.itemPubDate(0), "");
                   }},
        FormatCase{"rss092_enclosure_source.xml",
                   [](const FeedDocument& f) {
                       EXPECT_EQ(f.format(), 1);
                       ExpectNoImage(f);
                       ASSERT_EQ(f.itemCount(), 1);
                       EXPECT_EQ(f.itemCategory(0), "Musique");
                       const std::optional<FeedSource>& source = f.item(0).source;
                       // Stops before the members are read, because using -> on an empty optional
                       // is undefined behaviour.
                       ASSERT_TRUE(source);
                       EXPECT_EQ(source->text, "Autre radio");
                       EXPECT_EQ(source->url, "http://autre.example/rss");
                       const std::optional<FeedEnclosure>& enclosure = f.item(0).enclosure;
                       ASSERT_TRUE(enclosure);
                       EXPECT_EQ(enclosure->url, "http://radio.example/e1.mp3");
                       EXPECT_EQ(enclosure->type, "audio/mpeg");
                       // Unlike the ttl, the length is held as a number.
                       EXPECT_EQ(enclosure->length, 5000000);
                   }},
        FormatCase{"rss20_modules.xml",
                   [](const FeedDocument& f) {
                       EXPECT_EQ(f.format(), 3);
                       EXPECT_EQ(f.title(), "Blog");
                       EXPECT_EQ(f.copyright(), "CC-BY");
                       EXPECT_EQ(f.managingEditor(), "Ana");
                       EXPECT_EQ(f.language(), "pt");
                       EXPECT_EQ(f.ttl(), "90");
                       FeedImage image;
                       ASSERT_TRUE(f.image(image));
                       EXPECT_EQ(image.url, "http://blog.example/art.png");
                       // The image is found and has an address although its width is -1, so a
                       // caller has to check the width before using it as a size.
                       EXPECT_EQ(image.width, -1);
                       EXPECT_TRUE(f.usesContentModule());
                       EXPECT_TRUE(f.usesWellFormedWeb());
                       EXPECT_TRUE(f.usesDublinCore());
                       EXPECT_TRUE(f.usesItunes());
                       ASSERT_EQ(f.itemCount(), 2);
                       EXPECT_EQ(f.itemLink(0), "http://blog.example/p1") << "a permalink guid is the link";
                       EXPECT_EQ(f.itemDescription(0), "<p>The <em>whole</em> text</p>");
                       EXPECT_EQ(f.itemAuthor(0), "Bea");
                       // Dates come back as text in the notation of their own feed. This item has
                       // an ISO 8601 date while item 1 below has the RFC 822 form, and nothing
                       // here turns one into the other.
                       EXPECT_EQ(f.itemPubDate(0), "2002-09-07T10:00:00Z");
                       EXPECT_EQ(f.itemCategory(0), "a, b");
                       EXPECT_EQ(f.itemComments(0), "http://blog.example/p1#c");
                       EXPECT_EQ(f.itemTitle(1), "");
                       // Item 1 does have a guid, checked on the next line, but it must not leak
                       // into the link.
                       EXPECT_EQ(f.itemLink(1), "") << "isPermaLink=false is no address";
                       EXPECT_EQ(f.itemGuid(1), "tag:blog.example,2002:2");
                       EXPECT_EQ(f.itemAuthor(1), "carl@blog.example (Carl)");
                       EXPECT_EQ(f.itemPubDate(1), "Sat, 07 Sep 2002 11:00:00 GMT");
                       // The text is data from the fixture and not a remark about the test: item 1
                       // has to report exactly this as its category.
                       EXPECT_EQ(f.itemCategory(1), "ignored when category exists");
                       // An item without a source gives an empty optional, not a FeedSource with
                       // empty strings.
                       EXPECT_FALSE(f.item(1).source);
                   }},
        FormatCase{"rdf10_modules.xml",
                   [](const FeedDocument& f) {
                       // RDF 1.0 has the number 2, between RSS 0.92 and RSS 2.0.
                       EXPECT_EQ(f.format(), 2);
                       EXPECT_EQ(f.title(), "RDF site");
                       EXPECT_EQ(f.description(), "About RDF");
                       EXPECT_EQ(f.language(), "de");
                       EXPECT_EQ(f.copyright(), "Alle Rechte");
                       EXPECT_EQ(f.managingEditor(), "Verlag");
                       EXPECT_EQ(f.ttl(), "30");
                       FeedImage image;
                       ASSERT_TRUE(f.image(image));
                       EXPECT_EQ(image.title, "RDF logo");
                       EXPECT_EQ(image.url, "http://rdf.example/logo.png");
                       EXPECT_TRUE(f.usesDublinCore());
                       EXPECT_TRUE(f.usesContentModule());
                       EXPECT_FALSE(f.usesItunes());
                       ASSERT_EQ(f.itemCount(), 2);
                       EXPECT_EQ(f.itemAuthor(0), "Dora");
                       // The zone offset is kept as written; a value converted to UTC would read
                       // 08:00:00Z and fail.
                       EXPECT_EQ(f.itemPubDate(0), "2002-09-07T10:00:00+02:00");
                       EXPECT_EQ(f.itemCategory(0), "Thema");
                       EXPECT_EQ(f.itemGuid(0), "http://rdf.example/a");
                       EXPECT_EQ(f.itemDescription(1), "<p>Body B</p>");
                   }},
        FormatCase{"atom03_feed.xml",
                   [](const FeedDocument& f) {
                       EXPECT_EQ(f.format(), 4);
                       EXPECT_EQ(f.title(), "Atom zero three");
                       EXPECT_EQ(f.link(), "http://a03.example/");
                       EXPECT_EQ(f.description(), "Old Atom");
                       EXPECT_EQ(f.copyright(), "Copyright 2004");
                       EXPECT_EQ(f.managingEditor(), "Eve");
                       EXPECT_EQ(f.language(), "en");
                       ASSERT_EQ(f.itemCount(), 2);
                       EXPECT_EQ(f.itemLink(0), "http://a03.example/1");
                       EXPECT_EQ(f.itemPubDate(0), "2004-01-01T10:00:00+01:00") << "issued before modified";
                       EXPECT_EQ(f.itemCategory(0), "News");
                       // The description is expected to be this longer content, with its markup
                       // kept.
                       EXPECT_EQ(f.itemDescription(0), "<p>Longer content</p>");
                       EXPECT_EQ(f.itemAuthor(0), "Eve") << "the feed's author stands for the entry's";
                       EXPECT_EQ(f.itemAuthor(1), "Finn");
                       EXPECT_EQ(f.itemPubDate(1), "2004-01-03T10:00:00Z");
                       EXPECT_EQ(f.itemDescription(1), "<p>Inline</p>");
                   }},
        FormatCase{"atom10_feed.xml",
                   [](const FeedDocument& f) {
                       EXPECT_EQ(f.format(), 5);
                       EXPECT_EQ(f.title(), "Atom un & zéro");
                       // The links of this feed are expected as absolute addresses, and so are the
                       // logo, the entry link, the comments and the enclosure below.
                       EXPECT_EQ(f.link(), "http://a10.example/blog/");
                       EXPECT_EQ(f.description(), "Le sous-titre");
                       EXPECT_EQ(f.copyright(), "Droits");
                       EXPECT_EQ(f.managingEditor(), "Gael");
                       EXPECT_EQ(f.language(), "fr");
                       FeedImage image;
                       ASSERT_TRUE(f.image(image));
                       EXPECT_EQ(image.url, "http://a10.example/blog/logo.png");
                       ASSERT_EQ(f.itemCount(), 2);
                       EXPECT_EQ(f.itemTitle(0), "Entrée");
                       EXPECT_EQ(f.itemLink(0), "http://a10.example/blog/posts/1.html");
                       EXPECT_EQ(f.itemComments(0), "http://a10.example/blog/posts/1.html#comments");
                       EXPECT_EQ(f.itemPubDate(0), "2024-05-01T10:00:00+02:00");
                       // Several categories are given as one string, with a comma and a space
                       // between them.
                       EXPECT_EQ(f.itemCategory(0), "tech, vie");
                       EXPECT_EQ(f.itemGuid(0), "urn:uuid:1");
                       EXPECT_EQ(f.itemAuthor(0), "Gael");
                       EXPECT_EQ(f.itemDescription(0), "<p>Le <em>contenu</em></p>");
                       const std::optional<FeedEnclosure>& enclosure = f.item(0).enclosure;
                       ASSERT_TRUE(enclosure);
                       EXPECT_EQ(enclosure->url, "http://a10.example/blog/media/1.ogg");
                       EXPECT_EQ(enclosure->type, "audio/ogg");
                       EXPECT_EQ(enclosure->length, 1536);
                       const std::optional<FeedSource>& source = f.item(0).source;
                       ASSERT_TRUE(source);
                       EXPECT_EQ(source->text, "Origine");
                       EXPECT_EQ(source->url, "http://origin.example/");
                       EXPECT_EQ(f.itemTitle(1), "");
                       EXPECT_EQ(f.itemPubDate(1), "2024-05-03T10:00:00Z") << "updated when not published";
                       EXPECT_EQ(f.itemAuthor(1), "Hana");
                       // Descriptions are read as HTML, so plain text has to have its special
                       // characters escaped. Shown as HTML, this value reads "1 < 2 & 3" again.
                       EXPECT_EQ(f.itemDescription(1), "1 &lt; 2 &amp; 3") << "text is escaped to stay text";
                   }}),
    [](const ::testing::TestParamInfo<FormatCase>& row) {
        // gtest allows no dot in a test name, so the name is cut at the first one:
        // "rss20_modules.xml" becomes "rss20_modules".
        std::string name = row.param.fixture;
        return name.substr(0, name.find('.'));
    });

// The position in the array is the format number, so the order of the names is part of what is
// tested. The numbers just outside the range, 6 and -1, must give an empty name.
TEST(FeedFormatNames, NameEveryFormatNumber) {
    const char* names[] = {"RSS 0.91", "RSS 0.92", "RDF 1.0", "RSS 2.0", "Atom 0.3", "Atom 1.0"};
    for (int format = 0; format < 6; ++format) {
        EXPECT_EQ(FeedFormatName(format), names[format]);
    }
    EXPECT_EQ(FeedFormatName(6), "");
    EXPECT_EQ(FeedFormatName(-1), "");
}

// File content together with the status that loading it must return.
struct StatusCase {
    const char* name;
    std::string bytes;
    FeedLoad status;
};

// PrintToString quotes and escapes the bytes, so a row with an empty file or with line breaks
// still shows clearly in a failure message.
void PrintTo(const StatusCase& row, std::ostream* out) {
    *out << ::testing::PrintToString(row.bytes) << " loads with status " << static_cast<int>(row.status);
}

class FeedLoadStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(FeedLoadStatus, TellsWhatTheFileIs) {
    test::TemporaryDirectory dir;
    ASSERT_TRUE(WriteWholeFile(dir / "f.xml", GetParam().bytes));
    FeedDocument feed;
    EXPECT_EQ(feed.load(dir / "f.xml"), GetParam().status);
    // Ties the two answers together on a fresh document: isLoaded() is true exactly when load
    // returned Loaded.
    EXPECT_EQ(feed.isLoaded(), GetParam().status == FeedLoad::Loaded);
}

// The rows separate three kinds of refusal. HTML, XHTML, plain text and an empty file are
// NotAFeed. XML whose root or namespace is not recognised, such as OPML or a feed element without
// a namespace, is UnknownFormat. A known family in a version that isn't handled has a status of
// its own, UnsupportedRss or UnsupportedAtom. The last two rows show that a missing RSS version
// and 0.94 are still accepted, the latter even with an empty channel.
INSTANTIATE_TEST_SUITE_P(
    Files, FeedLoadStatus,
    ::testing::Values(
        StatusCase{
            "HtmlPage",
            "<!DOCTYPE html><html><head><title>x</title><meta charset=utf-8></head><body><p>Hi<br></body>"
            "</html>",
            FeedLoad::NotAFeed},
        StatusCase{"XhtmlPage", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>",
                   FeedLoad::NotAFeed},
        StatusCase{"PlainText", "Just some words, no markup at all.", FeedLoad::NotAFeed},
        StatusCase{"EmptyFile", "", FeedLoad::NotAFeed},
        StatusCase{
            "Rss090",
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
            "xmlns=\"http://my.netscape.com/rdf/simple/0.9/\"><channel><title>t</title></channel></rdf:RDF>",
            FeedLoad::UnsupportedRss},
        StatusCase{"RssVersionAfter20", "<rss version=\"3.0\"><channel/></rss>", FeedLoad::UnsupportedRss},
        StatusCase{"Atom02", "<feed version=\"0.2\" xmlns=\"http://purl.org/atom/ns#\"/>",
                   FeedLoad::UnsupportedAtom},
        StatusCase{"Opml", "<opml version=\"1.1\"><body/></opml>", FeedLoad::UnknownFormat},
        StatusCase{"AtomWithoutNamespace", "<feed><entry/></feed>", FeedLoad::UnknownFormat},
        StatusCase{"RdfWithoutChannel",
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>",
                   FeedLoad::UnknownFormat},
        StatusCase{"RssWithoutVersion", "<rss><channel><title>t</title></channel></rss>", FeedLoad::Loaded},
        StatusCase{"Rss094", "<rss version=\"0.94\"><channel/></rss>", FeedLoad::Loaded}),
    [](const ::testing::TestParamInfo<StatusCase>& row) { return std::string(row.param.name); });

// Bytes load as a file's do; the document saves only where it is told to.
TEST(FeedLoadStatus, BytesLoadAsTheirFileAndSaveOnlyWhereTold) {
    const std::string bytes =
        "<rss version=\"2.0\"><channel><title>Octets</title><item><title>un</title></item></channel></rss>";
    FeedDocument unplaced;
    ASSERT_EQ(unplaced.loadBytes(bytes), FeedLoad::Loaded);
    EXPECT_EQ(unplaced.title(), "Octets");
    // Without a path there is nowhere to write, so save reports false although the document is
    // loaded.
    EXPECT_FALSE(unplaced.save());

    test::TemporaryDirectory dir;
    FeedDocument placed;
    // The path names the place for a later save, and loading does not need a file there. The
    // reload below therefore reads what save wrote, including the read mark.
    ASSERT_EQ(placed.loadBytes(bytes, dir / "f.xml"), FeedLoad::Loaded);
    placed.setItemRead(0, true);
    ASSERT_TRUE(placed.save());
    FeedDocument reloaded;
    ASSERT_EQ(reloaded.load(dir / "f.xml"), FeedLoad::Loaded);
    EXPECT_EQ(reloaded.title(), "Octets");
    EXPECT_TRUE(reloaded.itemRead(0));
}

TEST(FeedLoadStatus, AMissingFileIsNotFound) {
    test::TemporaryDirectory dir;
    FeedDocument feed;
    EXPECT_EQ(feed.load(dir / "absent.xml"), FeedLoad::FileNotFound);
    // The directory itself exists, so existence alone is not enough for a path to count as found.
    EXPECT_EQ(feed.load(dir.path()), FeedLoad::FileNotFound) << "a directory is no feed file";
}

TEST(FeedLoadStatus, AFileOverTheLimitIsRefusedUnread) {
    test::TemporaryDirectory dir;
    std::string huge = "<rss version=\"2.0\"><channel><title>big</title><description>";
    // The filler alone is as long as the limit, so the tags around it push the file over.
    huge.append(kMaximumFeedFileSize, 'x');
    huge += "</description></channel></rss>";
    ASSERT_TRUE(WriteWholeFile(dir / "big.xml", huge));
    FeedDocument feed;
    EXPECT_EQ(feed.load(dir / "big.xml"), FeedLoad::TooLarge);
    // Nothing was held before this load, so the document stays empty.
    EXPECT_FALSE(feed.isLoaded());
}

TEST(FeedLoadStatus, AFailedLoadKeepsTheDocumentHeldBefore) {
    test::TemporaryDirectory dir;
    std::filesystem::copy_file(test::FeedFixture("rss092_enclosure_source.xml"), dir / "good.xml");
    ASSERT_TRUE(WriteWholeFile(dir / "bad.xml", "<opml/>"));
    FeedDocument feed;
    ASSERT_EQ(feed.load(dir / "good.xml"), FeedLoad::Loaded);
    // Well-formed XML that is no feed: the load fails only after the file has been read, which is
    // when the document held before could be lost.
    EXPECT_EQ(feed.load(dir / "bad.xml"), FeedLoad::UnknownFormat);
    EXPECT_EQ(feed.title(), "Radio");
    // The path must stay with the content. If it moved to bad.xml, a later save would write the
    // good feed over another file.
    EXPECT_EQ(feed.path(), dir / "good.xml");
}

} // namespace
} // namespace tamsik
