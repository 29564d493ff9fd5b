#include "subscriptions/core/FeedProperties.h"

#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedFixtures.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {

// GoogleTest finds this by argument-dependent lookup, which does not look into an unnamed
// namespace nested in the type's own. It therefore has to stand here, beside FeedProperties. Of
// the credentials it prints the user name and not the password.
void PrintTo(const FeedProperties& p, std::ostream* out) {
    *out << "{title=" << p.title << " url=" << p.url << " site=" << p.site << " description=" << p.description
         << " version=" << p.version << " language=" << p.language << " managingEditor=" << p.managingEditor
         << " webMaster=" << p.webMaster << " copyright=" << p.copyright << " interval=" << p.interval
         << " cachePeriod=" << (p.cachePeriod ? std::to_string(*p.cachePeriod) : "none")
         << " extensions=" << ::testing::PrintToString(p.extensions)
         << " credentials=" << (p.credentials ? p.credentials->username : "none") << "}";
}

namespace {

// The feed's own fields, in the order of the pages.
struct FeedFields {
    // The members are filled by position in the rows below, so their order must match the columns.
    // A field the feed lacks is written as an empty text, since a null pointer cannot be assigned
    // to a std::string.
    const char* title;
    const char* site;
    const char* description;
    const char* version;
    const char* language;
    const char* managingEditor;
    const char* webMaster;
    const char* copyright;
    const char* interval;
    const char* extensions;
};

// One parameter of the suite: a fixture file and what its channel should show.
struct FixtureCase {
    const char* fixture;
    FeedFields expected;
};

// Names the row by its file. Without this, GoogleTest would print the raw bytes of the struct.
void PrintTo(const FixtureCase& row, std::ostream* out) {
    *out << row.fixture;
}

// Members not set here keep their defaults, so the comparison with a whole FeedProperties also
// expects them untouched in the result.
FeedProperties PropertiesWith(const FeedFields& fields) {
    FeedProperties properties;
    properties.title = fields.title;
    properties.site = fields.site;
    properties.description = fields.description;
    properties.version = fields.version;
    properties.language = fields.language;
    properties.managingEditor = fields.managingEditor;
    properties.webMaster = fields.webMaster;
    properties.copyright = fields.copyright;
    properties.interval = fields.interval;
    properties.extensions = fields.extensions;
    return properties;
}

class FeedPropertiesOfFixtures : public ::testing::TestWithParam<FixtureCase> {};

// The URL, the cache period and the credentials stay empty: they are not the feed's to tell.
TEST_P(FeedPropertiesOfFixtures, ShowTheChannelFieldsTheFormatNameTheIntervalAndTheExtensions) {
    test::TemporaryDirectory dir;
    std::filesystem::copy_file(test::FeedFixture(GetParam().fixture), dir / "feed.xml");
    FeedDocument feed;
    ASSERT_EQ(feed.load(dir / "feed.xml"), FeedLoad::Loaded);
    EXPECT_EQ(PropertiesOfFeed(feed), PropertiesWith(GetParam().expected));
}

// Columns: title, site, description, version, language, managing editor, webmaster, copyright,
// interval, extensions.
INSTANTIATE_TEST_SUITE_P(
    FeedProperties, FeedPropertiesOfFixtures,
    ::testing::Values(
        FixtureCase{"rss091_html_entities.xml",
                    {"Le Café\u00A0du coin", "http://cafe.example/", "Nouvelles « fraîches »", "RSS 0.91",
                     "fr", "redac@cafe.example", "web@cafe.example", "© 2002 Café", "", ""}},
        FixtureCase{"rss092_enclosure_source.xml",
                    {"Radio", "http://radio.example/", "Emissions", "RSS 0.92", "", "", "", "", "", ""}},
        FixtureCase{"rdf10_modules.xml",
                    {"RDF site", "http://rdf.example/", "About RDF", "RDF 1.0", "de", "Verlag", "",
                     "Alle Rechte", "30", "content\r\ndc\r\n"}},
        FixtureCase{"rss20_modules.xml",
                    {"Blog", "http://blog.example/", "Short", "RSS 2.0", "pt", "Ana", "", "CC-BY", "90",
                     "content\r\nwfw\r\ndc\r\nitunes\r\n"}},
        FixtureCase{"atom03_feed.xml",
                    {"Atom zero three", "http://a03.example/", "Old Atom", "Atom 0.3", "en", "Eve", "",
                     "Copyright 2004", "", "dc\r\n"}},
        FixtureCase{"atom10_feed.xml",
                    {"Atom un & zéro", "http://a10.example/blog/", "Le sous-titre", "Atom 1.0", "fr", "Gael",
                     "", "Droits", "", ""}}),
    [](const ::testing::TestParamInfo<FixtureCase>& row) {
        // Test names may hold only letters, digits and underscores, and must be unique within the
        // suite. The name is therefore cut at the first dot: "rdf10_modules.xml" gives
        // "rdf10_modules".
        const std::string name = row.param.fixture;
        return name.substr(0, name.find('.'));
    });

// The description is HTML in the feed and text in the dialog.
TEST(FeedPropertiesDescription, IsTheTextOfItsMarkup) {
    struct Row {
        const char* feed;
        const char* description;
    };
    const Row rows[] = {
        {"<rss version=\"2.0\"><channel><title>t</title><description>&lt;p&gt;Le &lt;b&gt;blog&lt;/b&gt; "
         "d&amp;#8217;Ana&lt;/p&gt;</description></channel></rss>",
         "Le blog d’Ana"},
        {"<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title><subtitle>Tips for &lt;blink&gt; and "
         "AT&amp;T</subtitle></feed>",
         "Tips for <blink> and AT&T"},
    };
    for (const Row& row : rows) {
        test::TemporaryDirectory dir;
        ASSERT_TRUE(WriteWholeFile(dir / "feed.xml", row.feed));
        FeedDocument feed;
        ASSERT_EQ(feed.load(dir / "feed.xml"), FeedLoad::Loaded);
        EXPECT_EQ(PropertiesOfFeed(feed).description, row.description) << row.feed;
    }
}

// The line end follows the last name too, so no extension gives an empty text and one gives a full
// line. The order is that of the columns below, whichever flags are set.
TEST(FeedPropertiesExtensions, ListEachUsedExtensionInAFixedOrderEachEndedByCrLf) {
    struct Row {
        FeedExtensions used;
        const char* names;
    };
    // Columns: content, wfw, dc, itunes.
    const Row rows[] = {
        {{false, false, false, false}, ""},
        {{true, false, false, false}, "content\r\n"},
        {{false, true, false, false}, "wfw\r\n"},
        {{false, false, true, false}, "dc\r\n"},
        {{false, false, false, true}, "itunes\r\n"},
        {{false, true, false, true}, "wfw\r\nitunes\r\n"},
        {{true, false, true, true}, "content\r\ndc\r\nitunes\r\n"},
        {{true, true, true, true}, "content\r\nwfw\r\ndc\r\nitunes\r\n"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ExtensionNames(row.used), row.names);
    }
}

TEST(FeedPropertiesCachePeriod, ShowsTheDaysWithoutTheSignAndChecksNeverDeleteForANegativePeriod) {
    struct Row {
        std::int16_t period;
        ShownCachePeriod shown;
    };
    // Zero is not negative, so its flag is off. The days of -32768 are 32768, which no longer fits
    // in 16 bits, so the number has to be widened before its sign is dropped.
    const Row rows[] = {
        {7, {"7", false}}, {-7, {"7", true}},         {0, {"0", false}},         {60, {"60", false}},
        {-1, {"1", true}}, {32767, {"32767", false}}, {-32768, {"32768", true}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ShowCachePeriod(row.period), row.shown) << row.period;
    }
}

TEST(FeedPropertiesCachePeriod, StoresTheNegatedDaysWhenNeverDeletingAndTheTextAsItIsOtherwise) {
    struct Row {
        const char* days;
        bool neverDelete;
        // No value means that the text is refused and there is nothing to store.
        std::optional<std::string> stored;
    };
    // With the flag set, the text is read as a number and written anew: blanks around it and
    // leading zeros vanish, and "0" does not become "-0". The limit is 32768 and not 32767,
    // because the number is stored negated and -32768 is still a valid period. A sign typed by the
    // user is refused.
    const Row rows[] = {
        {"7", true, "-7"},
        {"0", true, "0"},
        {" 12\t", true, "-12"},
        {"007", true, "-7"},
        {"100", true, "-100"},
        {"32768", true, "-32768"},
        {"7", false, "7"},
        {"0", false, "0"},
        // Unchecked, nothing is checked: the text goes as the user left it.
        {"abc", false, "abc"},
        {"", false, ""},
        {" 7 ", false, " 7 "},
        // Checked, only a number of days that fits a period once negated.
        {"", true, std::nullopt},
        {"   ", true, std::nullopt},
        {"abc", true, std::nullopt},
        {"7 jours", true, std::nullopt},
        {"7.5", true, std::nullopt},
        {"-7", true, std::nullopt},
        {"+7", true, std::nullopt},
        {"32769", true, std::nullopt},
        {"99999999999999999999", true, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(StoredCachePeriod(row.days, row.neverDelete), row.stored)
            << "\"" << row.days << "\" " << (row.neverDelete ? "never deleted" : "deleted");
    }
}

TEST(FeedPropertiesCachePeriod, EveryPeriodShownAndAppliedUnchangedIsStoredAsItWas) {
    // The counter is an int: a 16-bit one could never exceed its own maximum, and the loop would
    // not end.
    for (int period = std::numeric_limits<std::int16_t>::min();
         period <= std::numeric_limits<std::int16_t>::max(); ++period) {
        const ShownCachePeriod shown = ShowCachePeriod(static_cast<std::int16_t>(period));
        // For example, -7 is shown as "7" with the flag set and is stored as "-7" again. The
        // assertion stops at the first mismatch, which avoids up to 65536 messages.
        ASSERT_EQ(StoredCachePeriod(shown.days, shown.neverDelete), std::to_string(period));
    }
}

} // namespace
} // namespace tamsik
