#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

using namespace std::string_literals;

// The items after the broken one, with the escaped markup and the entities a recovering parse
// used to drop once it had met an error.
const std::string kLaterItems = "<item><title>Caf&eacute; &amp; cr&egrave;me</title>"
                                "<description>&lt;p&gt;Hello&lt;/p&gt;</description></item>"
                                "<item><title>Last</title><description>&lt;b&gt;bold&lt;/b&gt;</description>"
                                "<enclosure url=\"http://x.example/a.mp3?a=1&amp;b=2\" length=\"1\" "
                                "type=\"audio/mpeg\"/></item>";

// A feed whose first item is `brokenItem`, and the items that must survive it.
std::string Rss(const std::string& brokenItem, const std::string& head = "") {
    return head + "<rss version=\"2.0\"><channel><title>Channel</title><item>" + brokenItem + "</item>" +
           kLaterItems + "</channel></rss>";
}

// The file as a download cut short leaves it.
std::string CutAfter(const std::string& feed, const std::string& end) {
    return feed.substr(0, feed.find(end) + end.size());
}

enum class Field { kTitle, kDescription, kEnclosureUrl };

struct Reading {
    Field field;
    int item;
    std::string text; // UTF-8
};

const Reading kMarkupKept{Field::kDescription, 1, "<p>Hello</p>"};
const Reading kEntitiesKept{Field::kTitle, 1, "Café & crème"};
const Reading kLastMarkupKept{Field::kDescription, 2, "<b>bold</b>"};
const Reading kAttributeKept{Field::kEnclosureUrl, 2, "http://x.example/a.mp3?a=1&b=2"};

struct Breakage {
    const char* name;
    std::string bytes;
    int items; // the feed shows
    std::vector<Reading> readings;
};

void PrintTo(const Breakage& row, std::ostream* out) {
    *out << row.name;
}

std::string Read(const FeedDocument& feed, const Reading& reading) {
    switch (reading.field) {
    case Field::kTitle:
        return feed.itemTitle(reading.item);
    case Field::kDescription:
        return feed.itemDescription(reading.item);
    case Field::kEnclosureUrl: {
        const std::optional<FeedEnclosure>& enclosure = feed.item(reading.item).enclosure;
        return enclosure ? enclosure->url : "(no enclosure)";
    }
    }
    return {};
}

void ExpectReadings(const FeedDocument& feed, const Breakage& row) {
    ASSERT_EQ(feed.itemCount(), row.items);
    EXPECT_EQ(feed.title(), "Channel");
    for (const Reading& reading : row.readings) {
        EXPECT_EQ(Read(feed, reading), reading.text) << "item " << reading.item;
    }
}

class FeedRecovery : public ::testing::TestWithParam<Breakage> {};

TEST_P(FeedRecovery, KeepsEveryFieldTheBreakageDoesNotTouch) {
    test::TemporaryDirectory dir;
    ASSERT_TRUE(WriteWholeFile(dir / "f.xml", GetParam().bytes));
    FeedDocument feed;
    ASSERT_EQ(feed.load(dir / "f.xml"), FeedLoad::Loaded);
    ExpectReadings(feed, GetParam());

    // What was read is what a save writes and a new load reads back.
    ASSERT_TRUE(feed.save());
    FeedDocument reloaded;
    ASSERT_EQ(reloaded.load(dir / "f.xml"), FeedLoad::Loaded);
    ExpectReadings(reloaded, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Breakages, FeedRecovery,
    ::testing::Values(
        Breakage{"BareAmpersandInATitle",
                 Rss("<title>Tom & Jerry</title>"),
                 3,
                 {{Field::kTitle, 0, "Tom & Jerry"}, kMarkupKept, kEntitiesKept, kAttributeKept}},
        Breakage{"AmpersandBeforeAWordThatNamesNoEntity",
                 Rss("<title>&foo bar</title>"),
                 3,
                 {{Field::kTitle, 0, "&foo bar"}, kMarkupKept, kEntitiesKept}},
        Breakage{"AmpersandInsideAWord",
                 Rss("<title>AT&T</title><description>&lt;i&gt;AT&T&lt;/i&gt;</description>"),
                 3,
                 {{Field::kTitle, 0, "AT&T"}, {Field::kDescription, 0, "<i>AT&T</i>"}, kLastMarkupKept}},
        Breakage{"UndeclaredEntity",
                 Rss("<title>&bogus; news</title>"),
                 3,
                 {{Field::kTitle, 0, "&bogus; news"}, kMarkupKept, kEntitiesKept}},
        Breakage{"AmpersandHashWithoutANumber",
                 Rss("<title>&#; &#x; &#abc; &#12</title>"),
                 3,
                 {{Field::kTitle, 0, "&#; &#x; &#abc; &#12"}, kMarkupKept}},
        Breakage{"BareAmpersandInAnAttribute",
                 Rss("<title>t</title><enclosure url=\"http://x.example/?id=1&t=2\" length=\"1\" "
                     "type=\"audio/mpeg\"/>"),
                 3,
                 {{Field::kEnclosureUrl, 0, "http://x.example/?id=1&t=2"}, kMarkupKept, kAttributeKept}},
        Breakage{"StrayLessThanInText",
                 Rss("<title>a < b, I <3 it, x<=y <</title>"),
                 3,
                 {{Field::kTitle, 0, "a < b, I <3 it, x<=y <"}, kMarkupKept, kEntitiesKept}},
        Breakage{"StrayLessThanInAnAttribute",
                 Rss("<title>t</title><enclosure url=\"http://x.example/?q=<2\" length=\"1\" type=\"a/b\"/>"),
                 3,
                 {{Field::kEnclosureUrl, 0, "http://x.example/?q=<2"}, kMarkupKept, kAttributeKept}},
        Breakage{"ControlCharacters",
                 Rss("<title>ring\x07ing\x0B\x0C\x1B</title>"),
                 3,
                 {{Field::kTitle, 0, "ringing"}, kMarkupKept, kEntitiesKept}},
        Breakage{"Nul",
                 Rss("<title>before\0after</title>"s),
                 3,
                 {{Field::kTitle, 0, "beforeafter"}, kMarkupKept, kEntitiesKept, kLastMarkupKept}},
        Breakage{"ControlCharacterInsideCdata",
                 Rss("<title><![CDATA[a\x01z & <b>]]></title>"),
                 3,
                 {{Field::kTitle, 0, "az & <b>"}, kMarkupKept, kEntitiesKept}},
        Breakage{
            "ForbiddenCharacterReferences",
            Rss("<title>a&#0;b&#x1F;c&#xD800;d&#1114112;e&#99999999999999999999;f&#xFFFE;g&#65;</title>"),
            3,
            {{Field::kTitle, 0, "abcdefgA"}, kMarkupKept, kEntitiesKept}},
        // Never read: a reference to it is nothing.
        Breakage{"EntityTheDocumentDeclares",
                 Rss("<title>&site; & co</title>", "<!DOCTYPE rss [<!ENTITY site \"Example\">]>"),
                 3,
                 {{Field::kTitle, 0, "& co"}, kMarkupKept, kEntitiesKept}},
        // Nothing mends a repeated attribute: the parse has to recover, after the error.
        Breakage{"RepeatedAttribute",
                 Rss("<title>t</title><enclosure url=\"http://x.example/1\" url=\"http://x.example/2\" "
                     "length=\"1\" type=\"a/b\"/>"),
                 3,
                 {{Field::kEnclosureUrl, 0, "http://x.example/1"},
                  kMarkupKept,
                  kEntitiesKept,
                  kLastMarkupKept,
                  kAttributeKept}},
        Breakage{"TruncatedLastItem",
                 CutAfter(Rss("<title>First &amp; foremost</title>"), "&lt;b&gt;bo"),
                 3,
                 {{Field::kTitle, 0, "First & foremost"},
                  kMarkupKept,
                  kEntitiesKept,
                  {Field::kTitle, 2, "Last"}}}),
    [](const ::testing::TestParamInfo<Breakage>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tamsik
