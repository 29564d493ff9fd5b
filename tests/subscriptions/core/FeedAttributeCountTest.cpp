/*
 * Checks the scan that looks for an element with too many attributes, first on raw bytes and then
 * through FeedDocument::load. Tag builds the start tags, and the rows place them where they count
 * as elements and where they are only text, comment, CDATA or an end tag. The last test writes
 * real files to show that load refuses what the scan finds.
 */
#include "subscriptions/core/FeedAttributeCount.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

// A start tag named `name` with `count` attributes written as `pattern` numbered from 0.
std::string Tag(std::size_t count, const std::string& before = " a", const std::string& value = "=\"v\"") {
    std::string tag = "<e";
    for (std::size_t i = 0; i < count; ++i) {
        // The number keeps the attribute names distinct, as XML forbids the same name twice in a
        // tag. Tag(2) gives <e a0="v" a1="v"/>.
        tag += before + std::to_string(i) + value;
    }
    return tag + "/>";
}

struct CountCase {
    const char* name;
    std::string bytes;
    bool tooMany;
};

void PrintTo(const CountCase& row, std::ostream* out) {
    *out << row.name;
}

class AttributeCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(AttributeCount, FindsAnElementWithMoreThanTheMost) {
    EXPECT_EQ(HasElementWithMoreAttributesThan(GetParam().bytes, kMostFeedAttributes), GetParam().tooMany);
}

const std::string kFeedStart = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title>";
const std::string kFeedEnd = "</channel></rss>";

// The literals 1000 and 1001 pin the limit from both sides, so a change of kMostFeedAttributes has
// to be made here too. Where substr(2) is used it drops "<e", leaving the attributes to follow
// another tag name, as in <rss a0="v" .../>.
INSTANTIATE_TEST_SUITE_P(
    Tags, AttributeCount,
    ::testing::Values(
        CountCase{"TheMostIsAllowed", kFeedStart + Tag(1000) + kFeedEnd, false},
        CountCase{"OneMoreIsNot", kFeedStart + Tag(1001) + kFeedEnd, true},
        CountCase{"TheRootItself", "<rss" + Tag(1001).substr(2), true},
        CountCase{"SingleQuotesAndBlanksAroundTheSign", kFeedStart + Tag(1001, "\n a", " = 'v'") + kFeedEnd,
                  true},
        CountCase{"AngleBracketsInsideTheValues", kFeedStart + Tag(1001, " a", "=\">>\"") + kFeedEnd, true},
        CountCase{"LongTextBetweenTagsIsNoTag",
                  kFeedStart + "<description>" + std::string(100'000, 'x') +
                      " a=\"1\" b=\"2\"</description>" + kFeedEnd,
                  false},
        CountCase{"InsideACdataSection",
                  kFeedStart + "<description><![CDATA[" + Tag(1001) + "]]></description>" + kFeedEnd, false},
        CountCase{"InsideAComment", kFeedStart + "<!--" + Tag(1001) + "-->" + kFeedEnd, false},
        CountCase{"AnEndTag", kFeedStart + "</e" + Tag(1001).substr(2) + kFeedEnd, false},
        CountCase{"Empty", "", false}),
    [](const ::testing::TestParamInfo<CountCase>& row) { return std::string(row.param.name); });

// A feed with an element of 200,000 attributes is refused before libxml2 compares them all with
// each other, which takes it minutes; one with the most allowed still loads.
TEST(AttributeCount, AFeedWithTooManyAttributesOnAnElementIsNoFeed) {
    struct Row {
        std::size_t attributes;
        FeedLoad status;
    };
    // The second row holds exactly the limit, so the refusal of the first can't come from the way
    // the file is put together. The instantiated suite above runs as Tags/AttributeCount, so this
    // plain test may share the name.
    for (const Row& row : {Row{200'000, FeedLoad::NotAFeed}, Row{kMostFeedAttributes, FeedLoad::Loaded}}) {
        test::TemporaryDirectory dir;
        ASSERT_TRUE(WriteWholeFile(dir / "feed.xml", kFeedStart + "<item><title>un</title>" +
                                                         Tag(row.attributes) + "</item>" + kFeedEnd));
        FeedDocument feed;
        EXPECT_EQ(feed.load(dir / "feed.xml"), row.status) << row.attributes;
    }
}

} // namespace
} // namespace tamsik
