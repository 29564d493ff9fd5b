/*
 * Compares whole search addresses character for character, so the order of the parameters counts
 * as much as their values. Three helpers fill a SearchForm for one tab, and BuildSearchRequest
 * turns it into an address and a flag for opening it in the browser. TestHosts gives five
 * different hosts, so an address built on the wrong one fails. The later tests check that typed
 * text and counts stay inside the one value they belong to.
 */
#include "exchange/core/SearchAddresses.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

InstallationSettings TestHosts() {
    InstallationSettings hosts;
    hosts.feedsterHost = "feedster.test";
    // The port is part of the setting and must reach the address intact.
    hosts.dayPopHost = "daypop.test:8080";
    hosts.webDirectory1Host = "one.test";
    hosts.webDirectory2Host = "two.test";
    hosts.webDirectory3Host = "three.test";
    return hosts;
}

SearchForm Feedster(std::string text, std::string count, bool sortByDate, bool blogsOnly) {
    SearchForm form;
    form.tab = SearchTab::Feedster;
    // Values are assigned by position, so they must follow the order in which the form declares
    // its fields.
    form.feedster = {std::move(text), std::move(count), sortByDate, blogsOnly};
    return form;
}

// The count is fixed at 15; a test that needs another one sets dayPop.count afterwards.
SearchForm DayPop(std::string text, bool sortByDate, bool titlesOnly, std::string where,
                  std::string language) {
    SearchForm form;
    form.tab = SearchTab::DayPop;
    form.dayPop = {std::move(text), "15", sortByDate, titlesOnly, std::move(where), std::move(language)};
    return form;
}

SearchForm Web(std::string text, int directory) {
    SearchForm form;
    form.tab = SearchTab::Web;
    form.web = {std::move(text), directory};
    return form;
}

TEST(SearchAddresses, AreBuiltFromTheSelectedTabItsOptionsAndTheConfiguredHost) {
    struct Row {
        const char* what;
        SearchForm form;
        const char* address;
        bool inBrowser;
    };
    // For DayPop, "Flux RSS et blogs" gives t=a, "Flux RSS" t=n and "Blogs" t=w, and a text with
    // no match drops its parameter instead of failing. Order by relevance leaves sort out
    // altogether there, while Feedster writes sort=relevance.
    const Row rows[] = {
        {"Feedster as the dialog opens", Feedster("podcast", "15", true, false),
         "http://feedster.test/search.php?hl=en&ie=UTF-8&q=podcast&sort=date&content=full&type=rss&limit=15",
         false},
        {"Feedster by relevance, blogs only", Feedster("podcast", "40", false, true),
         "http://feedster.test/search.php?hl=en&ie=UTF-8&q=podcast&sort=relevance&category=blog"
         "&content=full&type=rss&limit=40",
         false},
        {"Feedster with nothing typed", Feedster("", "", true, false),
         "http://feedster.test/search.php?hl=en&ie=UTF-8&q=&sort=date&content=full&type=rss&limit=", false},
        {"DayPop as the dialog opens",
         DayPop("podcast", true, false, "Flux RSS et blogs", "Toutes les langues"),
         "http://daypop.test:8080/search?q=podcast&sort=date&t=a&o=rss&c=15", false},
        {"DayPop by relevance over the full text",
         DayPop("podcast", false, false, "Flux RSS et blogs", "Toutes les langues"),
         "http://daypop.test:8080/search?q=podcast&t=a&o=rss&c=15", false},
        {"DayPop titles of feeds in English", DayPop("podcast", true, true, "Flux RSS", "English"),
         "http://daypop.test:8080/search?q=podcast&sort=date&ts=true&t=n&ln=en&o=rss&c=15", false},
        {"DayPop blogs in Portuguese", DayPop("podcast", false, true, "Blogs", "Português"),
         "http://daypop.test:8080/search?q=podcast&ts=true&t=w&ln=pt&o=rss&c=15", false},
        {"DayPop with list texts it does not know", DayPop("podcast", true, false, "Partout", "Latin"),
         "http://daypop.test:8080/search?q=podcast&sort=date&o=rss&c=15", false},
        {"web directory 1", Web("podcast", 1),
         "http://one.test/feedlist.php?ShowStatus=all&ShowMatch=podcast", true},
        {"web directory 2", Web("podcast", 2),
         "http://two.test/siets/?type=search&search=Search&query=podcast", true},
        {"web directory 3", Web("podcast", 3),
         "http://three.test/bin/rsssearch.cgi?x=0&y=0&period=0&q=podcast", true},
        {"no directory chosen falls to the third", Web("podcast", 0),
         "http://three.test/bin/rsssearch.cgi?x=0&y=0&period=0&q=podcast", true},
    };
    for (const Row& row : rows) {
        const SearchRequest request = BuildSearchRequest(row.form, TestHosts());
        EXPECT_EQ(request.address, row.address) << row.what;
        EXPECT_EQ(request.inBrowser, row.inBrowser) << row.what;
    }
}

TEST(SearchAddresses, ReadOnlyTheSelectedTab) {
    // The three tabs get different texts, so a text taken from the wrong tab would show in the
    // address.
    SearchForm form = Feedster("on feedster", "5", true, false);
    form.dayPop.text = "on daypop";
    form.web.text = "on the web";
    EXPECT_EQ(BuildSearchRequest(form, TestHosts()).address,
              "http://feedster.test/search.php?hl=en&ie=UTF-8&q=on+feedster&sort=date&content=full&type=rss"
              "&limit=5");
    // The form was filled for Feedster, so the DayPop options apart from the text are those of a
    // new SearchForm. The sort=date, t=a and c=15 expected here therefore pin its defaults.
    form.tab = SearchTab::DayPop;
    EXPECT_EQ(BuildSearchRequest(form, TestHosts()).address,
              "http://daypop.test:8080/search?q=on+daypop&sort=date&t=a&o=rss&c=15");
    // The directory is untouched as well: a new form leads to web directory 1, unlike an explicit
    // 0, which goes to the third.
    form.tab = SearchTab::Web;
    EXPECT_EQ(BuildSearchRequest(form, TestHosts()).address,
              "http://one.test/feedlist.php?ShowStatus=all&ShowMatch=on+the+web");
}

TEST(SearchAddresses, EveryDayPopLanguageAddsItsOwnCode) {
    struct Row {
        const char* language;
        const char* part;
    };
    const Row rows[] = {
        {"Toutes les langues", ""}, {"English", "&ln=en"},   {"Français", "&ln=fr"}, {"Deutsch", "&ln=de"},
        {"Nederlands", "&ln=nl"},   {"Svenska", "&ln=sv"},   {"Español", "&ln=es"},  {"Suomi", "&ln=fi"},
        {"Norsk", "&ln=no"},        {"Português", "&ln=pt"}, {"Italiano", "&ln=it"},
    };
    // Has to stop the test on a mismatch, because the loop indexes the choices by the size of rows
    // and would run past the end of a shorter list.
    ASSERT_EQ(DayPopLanguageChoices().size(), std::size(rows));
    // Checks the order of the list along with the codes: entry i must carry the caption of row i.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(DayPopLanguageChoices()[i].caption, rows[i].language) << "entry " << i;
        // The other options stay the same, so only the language part of the address varies:
        // "Deutsch" gives q=x&t=w&ln=de&o=rss&c=15.
        const SearchForm form = DayPop("x", false, false, "Blogs", rows[i].language);
        EXPECT_EQ(BuildSearchRequest(form, TestHosts()).address,
                  std::string("http://daypop.test:8080/search?q=x&t=w") + rows[i].part + "&o=rss&c=15")
            << rows[i].language;
    }
    EXPECT_EQ(DayPopWhereChoices().size(), 3U);
    EXPECT_EQ(DayPopWhereChoices().front().caption, "Flux RSS et blogs");
}

TEST(SearchAddresses, TypedTextGoesInAsOneValueWithBlanksAsPlusSigns) {
    struct Row {
        const char* typed;
        const char* sent;
    };
    // Blanks are replaced one for one, so two in a row give two plus signs and one at the end is
    // kept. A typed plus becomes %2B, since it would otherwise read as a blank, and % is escaped
    // so that a typed %26 arrives as text and not as &. Control characters are percent-encoded,
    // while accented letters and marks such as / : ( ) ' * ! go in unchanged.
    const Row rows[] = {
        {"rss  reader ", "rss++reader+"},
        {" ", "+"},
        {"C++", "C%2B%2B"},
        {"tom & jerry", "tom+%26+jerry"},
        {"a&limit=1000", "a%26limit%3D1000"},
        {"#1?", "%231%3F"},
        {"100%", "100%25"},
        {"%26", "%2526"},
        {"a;b", "a%3Bb"},
        {"tab\there\r\n", "tab%09here%0D%0A"},
        {"été à Köln", "été+à+Köln"},
        {"news/feeds:2004 (rss) 'x' *.xml!", "news/feeds:2004+(rss)+'x'+*.xml!"},
    };
    for (const Row& row : rows) {
        // Web directory 1 puts the typed text last, so everything after ShowMatch= is the encoded
        // text.
        const SearchForm form = Web(row.typed, 1);
        EXPECT_EQ(BuildSearchRequest(form, TestHosts()).address,
                  std::string("http://one.test/feedlist.php?ShowStatus=all&ShowMatch=") + row.sent)
            << row.typed;
    }
}

TEST(SearchAddresses, ATypedCountCannotAddAParameterEither) {
    // The count is free text and is encoded like the search text. With & as %26 and = as %3D,
    // limit keeps the whole string as its value and no second type parameter appears.
    EXPECT_EQ(BuildSearchRequest(Feedster("x", "10&type=html", true, false), TestHosts()).address,
              "http://feedster.test/search.php?hl=en&ie=UTF-8&q=x&sort=date&content=full&type=rss"
              "&limit=10%26type%3Dhtml");
    SearchForm dayPop = DayPop("x", false, false, "Blogs", "Toutes les langues");
    // A raw # would start the fragment and cut the address short, so it must become %23.
    dayPop.dayPop.count = "1 0#";
    EXPECT_EQ(BuildSearchRequest(dayPop, TestHosts()).address,
              "http://daypop.test:8080/search?q=x&t=w&o=rss&c=1+0%23");
}

} // namespace
} // namespace tamsik
