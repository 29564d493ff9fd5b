/*
 * Checks two ways of finding a site's icon: the address a page announces in its link elements, and
 * the favicon address derived from the home page's address alone. Rows of data drive both parts,
 * each pairing an input with an expected address, or with std::nullopt where no address may come
 * out. The first part is a parameterised suite, so every row runs as a test with its own name. The
 * second is one test that loops over its rows and adds the home page to a failure message.
 */
#include "subscriptions/core/SiteIconLink.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

// The page sits below the root so that the two kinds of relative address give different results:
// "fav.ico" resolves to /blog/fav.ico, while "/i.png" resolves to /i.png at the root.
constexpr const char* kPage = "https://site.example/blog/index.html";

// An address of std::nullopt means that the page must yield no icon at all, which is different
// from yielding an empty text.
struct IconRow {
    const char* name;
    const char* html;
    std::optional<std::string> address;
};

// GoogleTest finds this overload through the row's namespace, so it must stay beside IconRow.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const IconRow& row, std::ostream* out) {
    *out << row.name;
}

class IconOfAPage : public ::testing::TestWithParam<IconRow> {};

// Sizes above 64 do not fit: of 16, 48, 192 and 32 the 48 wins. A link with several sizes counts
// with its largest fitting one, so "16x16 32x32 128x128" stands for 32 and beats 24. When nothing
// fits, as with 180x180 and "any", the first link in the document is taken.
TEST_P(IconOfAPage, IsTheLargestFittingAnnouncedIconElseTheFirst) {
    EXPECT_EQ(AnnouncedIconAddress(GetParam().html, kPage), GetParam().address);
}

// The lambda at the end turns each row's name into part of the test name, so names must be unique
// and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, IconOfAPage,
    ::testing::Values(
        IconRow{"plain_icon", "<head><link rel=\"icon\" href=\"/i.png\"></head>",
                "https://site.example/i.png"},
        IconRow{"shortcut_icon_relative_to_the_page", "<link rel=\"shortcut icon\" href=\"fav.ico\">",
                "https://site.example/blog/fav.ico"},
        IconRow{"rel_in_capitals", "<LINK REL=\"Shortcut Icon\" HREF=\"/c.ico\">",
                "https://site.example/c.ico"},
        IconRow{"largest_size_up_to_64",
                "<link rel=icon sizes=16x16 href=/16.png><link rel=icon sizes=48x48 href=/48.png>"
                "<link rel=icon sizes=192x192 href=/192.png><link rel=icon sizes=32x32 href=/32.png>",
                "https://site.example/48.png"},
        IconRow{"64_itself_fits",
                "<link rel=icon sizes=32x32 href=/32.png><link rel=icon sizes=64X64 href=/64.png>",
                "https://site.example/64.png"},
        IconRow{"several_sizes_in_one_link",
                "<link rel=icon sizes=24x24 href=/a.ico><link rel=icon sizes=\"16x16 32x32 128x128\" "
                "href=/b.ico>",
                "https://site.example/b.ico"},
        IconRow{"first_of_equal_sizes",
                "<link rel=icon sizes=32x32 href=/un.png><link rel=icon sizes=32x32 href=/deux.png>",
                "https://site.example/un.png"},
        IconRow{"only_too_large_sizes_take_the_first",
                "<link rel=icon sizes=180x180 href=/180.png><link rel=icon sizes=any href=/any.svg>",
                "https://site.example/180.png"},
        IconRow{"undeclared_sizes_lose_to_a_fitting_one",
                "<link rel=icon href=/sans.ico><link rel=icon sizes=any href=/any.svg>"
                "<link rel=icon sizes=16x16 href=/16.png>",
                "https://site.example/16.png"},
        IconRow{"base_href_decides",
                "<head><base href=\"http://cdn.example/s/\"><link rel=icon href=i.ico></head>",
                "http://cdn.example/s/i.ico"},
        IconRow{"other_rels_are_not_icons",
                "<link rel=apple-touch-icon href=/apple.png><link rel=mask-icon href=/m.svg>"
                "<link rel=stylesheet href=/s.css><a rel=icon href=/a.ico>a</a>",
                std::nullopt},
        IconRow{"addresses_that_are_not_web_addresses_are_skipped",
                "<link rel=icon href=\"data:image/png;base64,AAAA\"><link rel=icon href=\"  \">"
                "<link rel=icon href=\"javascript:x()\"><link rel=icon href=/ok.ico>",
                "https://site.example/ok.ico"},
        IconRow{"no_icon", "<html><head><title>Rien</title></head></html>", std::nullopt},
        IconRow{"empty", "", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

struct FaviconRow {
    const char* homePage;
    std::optional<std::string> address;
};

TEST(FaviconOfAHost, IsAtTheRootOfTheHomePagesHostAndPort) {
    const FaviconRow rows[] = {
        {"http://site.example/blog/page.html?x=1", "http://site.example/favicon.ico"},
        {"https://site.example:8443/a/", "https://site.example:8443/favicon.ico"},
        {"HTTP://Caps.example/", "http://Caps.example/favicon.ico"},
        {" http://blancs.example/ ", "http://blancs.example/favicon.ico"},
        {"ftp://site.example/", std::nullopt},
        {"/relative/page", std::nullopt},
        {"", std::nullopt},
    };
    for (const FaviconRow& row : rows) {
        EXPECT_EQ(FaviconAddress(row.homePage), row.address) << row.homePage;
    }
}

} // namespace
} // namespace tamsik
