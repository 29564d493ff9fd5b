#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

using namespace std::string_literals;

// The declaration and the title are joined as raw bytes with no conversion, so a row decides by
// itself whether the two agree. The fixed item after the title shows whether reading went on past
// the odd bytes.
std::string Rss(const std::string& declaration, const std::string& title) {
    return declaration + "<rss version=\"2.0\"><channel><title>" + title +
           "</title><item><title>i</title></item></channel></rss>";
}

// The item carries `url` as the address of its enclosure: text in an attribute.
std::string RssWithEnclosure(const std::string& declaration, const std::string& title,
                             const std::string& url) {
    return declaration + "<rss version=\"2.0\"><channel><title>" + title + "</title><item><title>i</title>" +
           "<enclosure url=\"" + url + "\" length=\"1\" type=\"audio/mpeg\"/></item></channel></rss>";
}

struct TextCase {
    TextCase(const char* rowName, std::string feedBytes, std::string titleText, std::string url = {})
        : name(rowName)
        , bytes(std::move(feedBytes))
        , title(std::move(titleText))
        , enclosureUrl(std::move(url)) {}

    const char* name;
    std::string bytes;
    std::string title;        // UTF-8
    std::string enclosureUrl; // UTF-8, for the rows of RssWithEnclosure
};

// GoogleTest calls this to describe a parameter, so a failure shows the row's name instead of raw
// bytes.
void PrintTo(const TextCase& row, std::ostream* out) {
    *out << row.name;
}

std::string EnclosureUrl(const FeedDocument& feed) {
    const std::optional<FeedEnclosure>& enclosure = feed.item(0).enclosure;
    return enclosure ? enclosure->url : std::string();
}

class FeedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FeedText, ComesOutAsUtf8) {
    test::TemporaryDirectory dir;
    ASSERT_TRUE(WriteWholeFile(dir / "f.xml", GetParam().bytes));
    FeedDocument feed;
    ASSERT_EQ(feed.load(dir / "f.xml"), FeedLoad::Loaded);
    EXPECT_EQ(feed.title(), GetParam().title);
    ASSERT_EQ(feed.itemCount(), 1) << "the rest of the feed is read too";
    EXPECT_EQ(EnclosureUrl(feed), GetParam().enclosureUrl);

    // What was read is what a save writes and a new load reads back.
    ASSERT_TRUE(feed.save());
    FeedDocument reloaded;
    ASSERT_EQ(reloaded.load(dir / "f.xml"), FeedLoad::Loaded);
    EXPECT_EQ(reloaded.title(), GetParam().title);
    EXPECT_EQ(EnclosureUrl(reloaded), GetParam().enclosureUrl);
}

// Starts with the byte order mark FF FE, then writes each character with its low byte first: "<"
// becomes 3C 00. The high byte is fixed at zero, so this is right for ASCII input only.
std::string Utf16LittleEndian(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, FeedText,
    ::testing::Values(
        TextCase{"Latin1", Rss("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "Caf\xE9"), "Café"},
        TextCase{"Latin1LabelOnWindows1252Text",
                 Rss("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "\x93guillemets\x94 \x80"),
                 "“guillemets” €"},
        TextCase{"Windows1252", Rss("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\x80 \x9C"), "€ œ"},
        TextCase{"Windows1251",
                 Rss("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "\xCF\xF0\xE8\xE2\xE5\xF2"),
                 "Привет"},
        TextCase{"EucKr", Rss("<?xml version=\"1.0\" encoding=\"EUC-KR\"?>", "\xC7\xD1\xB1\xB9"), "한국"},
        TextCase{"Utf8", Rss("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xE6\x97\xA5\xE6\x9C\xAC"),
                 "日本"},
        TextCase{"Utf16WithMark",
                 Utf16LittleEndian(Rss("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "sixteen")), "sixteen"},
        // libxml2 knows UTF-16 by its first bytes: nothing of ours reads them as ASCII.
        TextCase{"Utf16WithoutMark",
                 Utf16LittleEndian(Rss("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "caf\xE9")).substr(2),
                 "café"},
        TextCase{"WrongUtf8DeclarationIsWindows1252",
                 Rss("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "R\xE9sum\xE9 \x80"), "Résumé €"},
        TextCase{"NoDeclarationAndNotUtf8", Rss("", "na\xEFve"), "naïve"},
        TextCase{"BytesWindows1252LeavesUndefinedAreItsControlCharacters",
                 Rss("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\x81\x90 \x80"), "\u0081\u0090 €"},
        TextCase{"Latin1LabelOnAnUndefinedWindows1252Byte",
                 Rss("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "\x9D \x80"), "\u009D €"},
        TextCase{"UnknownLabelOnUtf8",
                 Rss("<?xml version=\"1.0\" encoding=\"x-bogus\"?>", "\xC3\xA9t\xC3\xA9"), "été"},
        TextCase{"UnknownLabelOnWindows1252Text",
                 Rss("<?xml version=\"1.0\" encoding=\"utf-'\"?>", "R\xE9sum\xE9 \x90"), "Résumé \u0090"},
        TextCase{"Cdata", Rss("", "<![CDATA[a <b> & c]]>"), "a <b> & c"},
        TextCase{"MarkupWithNothingBetweenItsElements", Rss("", "<b>Un</b><i>deux</i>"), "Undeux"},
        TextCase{"HtmlEntitiesWithoutAnyDtd", Rss("", "&eacute;t&eacute;&nbsp;&mdash;&amp;&#233;"),
                 "été\u00A0—&é"},
        TextCase{"NumericReferences", Rss("", "&#x20AC;&#8364;"), "€€"},
        // U+0080 to U+009F in feeds are Windows-1252 punctuation under a wrong label.
        TextCase{"C1ControlsInUtf8AreWindows1252",
                 RssWithEnclosure("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                  "It\xC2\x92s \xC2\x93q\xC2\x94 \xC2\x80", "http://x.example/\xC2\x96.mp3"),
                 "It’s “q” €", "http://x.example/–.mp3"},
        TextCase{"C1ReferencesAreWindows1252",
                 RssWithEnclosure("", "It&#146;s &#x93;q&#x94; &#0128;", "http://x.example/&#150;&#x9C;.mp3"),
                 "It’s “q” €", "http://x.example/–œ.mp3"},
        TextCase{"C1ControlsInCdata", Rss("", "<![CDATA[It\xC2\x92s \xC2\x85]]>"), "It’s …"},
        TextCase{"Iso8859_15WithWindows1252Punctuation",
                 Rss("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", "It\x92s \xA4"), "It’s €"},
        TextCase{"CharactersWindows1252LeavesUndefinedStay",
                 Rss("", "\xC2\x81\xC2\x8D&#x8F;&#144;&#157; \xC2\x80"), "\u0081\u008D\u008F\u0090\u009D €"},
        TextCase{"OneIllFormedSequenceInUtf8",
                 Rss("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "Caf\xC3\xA9 \xE2\x80x"), "Café \uFFFDx"},
        TextCase{"OneIllFormedByteWithoutDeclaration", Rss("", "\xFF na\xC3\xAFve"), "\uFFFD naïve"},
        TextCase{"Nul", Rss("", "a\0b"s), "ab"}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(
    IllFormed, FeedText,
    ::testing::Values(
        TextCase{"BareAmpersand",
                 "<rss version=\"2.0\"><channel><title>Tom & Jerry</title><item><title>i</title>"
                 "</item></channel></rss>",
                 "Tom & Jerry"},
        TextCase{"GarbageAfterTheRoot", Rss("", "ok") + "\n<p>trailing</p>junk", "ok"},
        TextCase{"UnclosedTag",
                 "<rss version=\"2.0\"><channel><title>open</title><item><title>i</title><description><b>bold"
                 "</description></item></channel></rss>",
                 "open"}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

TEST(FeedTextAfterASave, AnEntryOfXhtmlMarkupReadsAndIdentifiesTheSame) {
    test::TemporaryDirectory dir;
    ASSERT_TRUE(WriteWholeFile(
        dir / "f.xml", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title type=\"xhtml\">"
                       "<div xmlns=\"http://www.w3.org/1999/xhtml\"><b>Un</b><i>deux</i></div></title>"
                       "</entry><entry><content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
                       "<p>a</p><pre><b>b</b><i>c</i></pre></div></content></entry></feed>"));
    FeedDocument feed;
    ASSERT_EQ(feed.load(dir / "f.xml"), FeedLoad::Loaded);
    ASSERT_TRUE(feed.save());
    FeedDocument reloaded;
    ASSERT_EQ(reloaded.load(dir / "f.xml"), FeedLoad::Loaded);
    ASSERT_EQ(reloaded.itemCount(), 2);
    EXPECT_EQ(reloaded.itemTitle(0), "Undeux");
    // The untitled entry is known by its content: the next merge must not take it for a new one.
    EXPECT_EQ(reloaded.itemDescription(1), "<p>a</p><pre><b>b</b><i>c</i></pre>");
    EXPECT_EQ(reloaded.itemIdentity(1), feed.itemIdentity(1));
}

class FeedSafety : public ::testing::Test {
protected:
    FeedLoad Load(const std::string& bytes) {
        EXPECT_TRUE(WriteWholeFile(dir / "f.xml", bytes));
        return feed.load(dir / "f.xml");
    }

    test::TemporaryDirectory dir;
    FeedDocument feed;
};

TEST_F(FeedSafety, NeverReadsTheLocalFileAnExternalEntityNames) {
    const std::string canary = "canary-" + dir.path().filename().string();
    ASSERT_TRUE(WriteWholeFile(dir / "secret.txt", canary));
    const std::string uri = "file://" + (dir / "secret.txt").string();
    const FeedLoad status =
        Load("<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY xxe SYSTEM \"" + uri +
             "\"><!ENTITY % pe SYSTEM \"" + uri +
             "\"> %pe;]>\n<rss version=\"2.0\"><channel><title>&xxe;</title><item><title>&xxe;</title>"
             "<description>&xxe;</description></item></channel></rss>");
    ASSERT_EQ(status, FeedLoad::Loaded);
    EXPECT_EQ(feed.title(), "");
    EXPECT_EQ(feed.itemTitle(0), "");
    EXPECT_EQ(feed.itemDescription(0), "");
    ASSERT_TRUE(feed.save());
    EXPECT_EQ(ReadWholeFile(dir / "f.xml")->find(canary), std::string::npos);
}

TEST_F(FeedSafety, NeverExpandsTheEntitiesADocumentDeclares) {
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY lol0 \"lollollollollol\">";
    for (int level = 1; level <= 9; ++level) {
        bomb += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int copy = 0; copy < 10; ++copy) {
            bomb += "&lol" + std::to_string(level - 1) + ";";
        }
        bomb += "\">";
    }
    bomb += "]>\n<rss version=\"2.0\"><channel><title>t&lol9;</title><item><title>&lol9;</title></item>"
            "</channel></rss>";
    const FeedLoad status = Load(bomb);
    ASSERT_EQ(status, FeedLoad::Loaded);
    EXPECT_EQ(feed.title(), "t");
    EXPECT_EQ(feed.itemTitle(0), "");
    ASSERT_TRUE(feed.save());
    EXPECT_LT(ReadWholeFile(dir / "f.xml")->size(), bomb.size() + 1000);
}

TEST_F(FeedSafety, SurvivesTenThousandLevelsOfNesting) {
    std::string deep = "<rss version=\"2.0\"><channel><title>deep</title><item><title>i</title><description>";
    for (int level = 0; level < 10000; ++level) {
        deep += "<d>";
    }
    for (int level = 0; level < 10000; ++level) {
        deep += "</d>";
    }
    deep += "</description></item></channel></rss>";
    const FeedLoad status = Load(deep);
    ASSERT_EQ(status, FeedLoad::Loaded) << "the feed before the runaway markup still comes out";
    EXPECT_EQ(feed.title(), "deep");
}

} // namespace
} // namespace tamsik
