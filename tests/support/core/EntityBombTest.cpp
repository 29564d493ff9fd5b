// Every reader of XML and HTML meets a document that declares one entity of 100,000 characters
// and refers to it 50,000 times: expanded, that is 5 GB of text. Each reader must ignore the
// declaration, and either refuse the document as it refuses any broken one or read it with the
// references left out or left as they are written.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "app/core/ParamsFile.h"
#include "exchange/core/OpmlReader.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedLinks.h"
#include "subscriptions/core/SubscriptionFile.h"
#include "support/core/HtmlText.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

constexpr std::size_t kEntityLength = 100'000;
constexpr int kReferences = 50'000;
// The references of three fields as they are written, far below one expansion of the entity.
constexpr std::size_t kMostReadText = 3 * kReferences * 4;

// The root name has to match the document element that the caller appends. The result is the XML
// declaration, then a DOCTYPE holding the one entity, and it ends in a line break so that markup
// can follow directly.
std::string Declaration(const std::string& root) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [<!ENTITY a \"" +
           std::string(kEntityLength, 'x') + "\">]>\n";
}

// Gives 150,000 characters, 50,000 times the three of "&a;". It needs a document that starts with
// Declaration, where "a" is declared.
std::string References() {
    std::string references;
    for (int i = 0; i < kReferences; ++i) {
        references += "&a;";
    }
    return references;
}

struct ReaderCase {
    // Also becomes the last part of the test's name, so GoogleTest needs it unique among the cases
    // and made of letters, digits or underscores.
    const char* name;
    // Reads the bomb with the program's own reader; what it read of the references, nothing
    // when it refused the document.
    std::function<std::optional<std::string>(const std::filesystem::path& dir)> read;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const ReaderCase& row, std::ostream* out) {
    *out << row.name;
}

// Runs `read` only once the bytes are on disk. The callers' lambdas capture by reference, which
// holds because `read` is called before this function returns and is not kept.
std::optional<std::string> WrittenAndRead(const std::filesystem::path& file, const std::string& bytes,
                                          const std::function<std::optional<std::string>()>& read) {
    if (!WriteWholeFile(file, bytes)) {
        return std::string("could not write the bomb");
    }
    return read();
}

// Puts the references into the channel title, the item title and the query of the item link. The
// three are joined on return, so one size check and one search cover them all.
std::optional<std::string> FeedTitles(const std::filesystem::path& dir) {
    const std::string bytes = Declaration("rss") + "<rss version=\"2.0\"><channel><title>" + References() +
                              "</title><item><title>" + References() + "</title><link>http://a.example/?" +
                              References() + "</link></item></channel></rss>";
    return WrittenAndRead(dir / "feed.xml", bytes, [&]() -> std::optional<std::string> {
        FeedDocument feed;
        if (feed.load(dir / "feed.xml") != FeedLoad::Loaded) {
            return std::nullopt;
        }
        return feed.title() + feed.itemTitle(0) + feed.itemLink(0);
    });
}

// The references stand once in an attribute and once as text inside an element, since a parser
// handles entities in the two places separately. Only the node names are returned; the element
// text matters for what the load itself does with it.
std::optional<std::string> FeedsXmlNames(const std::filesystem::path& dir) {
    const std::string bytes = Declaration("favoris") + "<favoris><feed key=\"1\" name=\"" + References() +
                              "\" url=\"http://a.example/\"/><dir key=\"2\" name=\"x\">" + References() +
                              "</dir></favoris>";
    return WrittenAndRead(dir / "feeds.xml", bytes, [&]() -> std::optional<std::string> {
        const std::optional<SubscriptionFileContent> content = LoadSubscriptionFile(dir / "feeds.xml", {});
        if (!content) {
            return std::nullopt;
        }
        std::string names;
        for (const auto& node : content->nodes) {
            names += node.name;
        }
        return names;
    });
}

std::optional<std::string> ParamsSoundPath(const std::filesystem::path& dir) {
    std::string bytes = BuiltInParamsDocument("son.wav");
    // The built-in document's first line gives way to Declaration, which brings its own XML
    // declaration: a second one further down would make the document malformed for a reason that
    // has nothing to do with the entity.
    bytes.replace(0, bytes.find('\n') + 1, Declaration("Tamsik"));
    // 7 is the length of "son.wav". The name has to occur in the built-in document, because
    // replace throws std::out_of_range when find returns npos. Declaration went in first but does
    // not contain that name, so the search still lands on the sound path.
    bytes.replace(bytes.find("son.wav"), 7, References());
    return WrittenAndRead(dir / "params.xml", bytes, [&]() -> std::optional<std::string> {
        const std::optional<Settings> settings = LoadParams(dir / "params.xml", "");
        // The optional is spelled out because a plain string and std::nullopt have no common type
        // for the conditional operator.
        return settings ? std::optional<std::string>(settings->soundPath) : std::nullopt;
    });
}

// ReadOpml takes the document from memory, so the directory is not used; the parameter is there to
// fit ReaderCase::read. The references fill the list title and the text of one outline.
std::optional<std::string> OpmlTexts(const std::filesystem::path&) {
    const std::optional<OpmlList> list =
        ReadOpml(Declaration("opml") + "<opml version=\"1.1\"><head><title>" + References() +
                 "</title></head><body><outline text=\"" + References() +
                 "\" xmlUrl=\"http://a.example/rss.xml\"/></body></opml>");
    if (!list) {
        return std::nullopt;
    }
    std::string texts = list->title;
    for (const auto& feed : list->feeds) {
        texts += feed.text;
    }
    return texts;
}

std::optional<std::string> DescriptionText(const std::filesystem::path&) {
    return HtmlToText(Declaration("html") + "<p>" + References() + "</p>");
}

// There is no refusal here: a page in which no link is found gives an empty text, not nullopt, so
// the checks on size and content run in either case.
std::optional<std::string> PageFeedLinks(const std::filesystem::path&) {
    std::string titles;
    for (const FeedLink& link :
         FeedLinksInPage(Declaration("html") +
                             "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" "
                             "title=\"" +
                             References() + "\" href=\"http://a.example/rss.xml\"></head></html>",
                         "http://a.example/")) {
        titles += link.title;
    }
    return titles;
}

class EntityBomb : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(EntityBomb, NeverExpands) {
    test::TemporaryDirectory dir;
    // The directory is declared before the read and outlives it, as the file readers write their
    // document there and load it back.
    const std::optional<std::string> read = GetParam().read(dir.path());
    if (read) {
        // Three fields of references left as written come to 3 x 50,000 x 3 = 450,000 characters,
        // plus the few of the link's fixed part, which stays within the bound of 600,000.
        EXPECT_LE(read->size(), kMostReadText);
        // Catches an expansion that was cut short and so passes the size check. The entity is
        // nothing but x, while the documents' own text never has four of them in a row.
        EXPECT_EQ(read->find("xxxx"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, EntityBomb,
    ::testing::Values(ReaderCase{"Feed", FeedTitles}, ReaderCase{"FeedsXml", FeedsXmlNames},
                      ReaderCase{"Params", ParamsSoundPath}, ReaderCase{"Opml", OpmlTexts},
                      ReaderCase{"HtmlDescription", DescriptionText},
                      ReaderCase{"PageFeedLinks", PageFeedLinks}),
    [](const ::testing::TestParamInfo<ReaderCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tamsik
