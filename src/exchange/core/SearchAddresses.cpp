/*
 * Turns the filled-in search form into one request address. BuildSearchRequest picks the builder
 * for the selected tab, which joins fixed query text and the typed values and passes the result to
 * Address. Encoding takes two steps that rely on each other: SearchQueryValue escapes a typed
 * value but leaves its blanks, and Address turns the blanks of the finished text into "+".
 */
#include "exchange/core/SearchAddresses.h"

#include <algorithm>
#include <array>

namespace tamsik {
namespace {

// The captions are also the keys PartFor looks up, so the defaults in DayPopSearch must match them
// to the letter; a mismatch drops the filter without a word.
constexpr std::array kWhereChoices{
    SearchChoice{"Flux RSS et blogs", "&t=a"},
    SearchChoice{"Flux RSS", "&t=n"},
    SearchChoice{"Blogs", "&t=w"},
};

constexpr std::array kLanguageChoices{
    SearchChoice{"Toutes les langues", ""}, SearchChoice{"English", "&ln=en"},
    SearchChoice{"Français", "&ln=fr"},     SearchChoice{"Deutsch", "&ln=de"},
    SearchChoice{"Nederlands", "&ln=nl"},   SearchChoice{"Svenska", "&ln=sv"},
    SearchChoice{"Español", "&ln=es"},      SearchChoice{"Suomi", "&ln=fi"},
    SearchChoice{"Norsk", "&ln=no"},        SearchChoice{"Português", "&ln=pt"},
    SearchChoice{"Italiano", "&ln=it"},
};

// A caption that is not in the list adds nothing.
std::string_view PartFor(std::span<const SearchChoice> choices, std::string_view caption) {
    const auto found = std::find_if(choices.begin(), choices.end(), [caption](const SearchChoice& choice) {
        return choice.caption == caption;
    });
    return found != choices.end() ? found->part : std::string_view();
}

// Takes the byte unsigned: as a negative char, a byte of an accented letter would compare below
// 0x20 and be encoded.
bool NeedsEncoding(unsigned char character) {
    constexpr std::string_view kMeaningful = "%&#?+=;";
    return character < 0x20 || character == 0x7F ||
           kMeaningful.find(static_cast<char>(character)) != std::string_view::npos;
}

// Blanks go last, over the whole address, as "+": what the directories' own search forms sent.
std::string Address(const std::string& host, std::string_view pathAndQuery) {
    std::string address = "http://" + host;
    address += pathAndQuery;
    std::replace(address.begin(), address.end(), ' ', '+');
    return address;
}

// The count comes from a text box, so it is encoded like the search words and cannot add a
// parameter of its own.
std::string FeedsterAddress(const FeedsterSearch& search, const std::string& host) {
    std::string query = "/search.php?hl=en&ie=UTF-8&q=" + SearchQueryValue(search.text);
    query += search.sortByDate ? "&sort=date" : "&sort=relevance";
    if (search.blogsOnly) {
        query += "&category=blog";
    }
    query += "&content=full&type=rss&limit=" + SearchQueryValue(search.count);
    return Address(host, query);
}

std::string DayPopAddress(const DayPopSearch& search, const std::string& host) {
    std::string query = "/search?q=" + SearchQueryValue(search.text);
    // Relevance order adds nothing here, whereas the Feedster address names both orders.
    if (search.sortByDate) {
        query += "&sort=date";
    }
    if (search.titlesOnly) {
        query += "&ts=true";
    }
    query += PartFor(kWhereChoices, search.where);
    query += PartFor(kLanguageChoices, search.language);
    query += "&o=rss&c=" + SearchQueryValue(search.count);
    return Address(host, query);
}

std::string WebDirectoryAddress(const WebSearch& search, const InstallationSettings& hosts) {
    const std::string text = SearchQueryValue(search.text);
    switch (search.directory) {
    case 1:
        return Address(hosts.webDirectory1Host, "/feedlist.php?ShowStatus=all&ShowMatch=" + text);
    case 2:
        return Address(hosts.webDirectory2Host, "/siets/?type=search&search=Search&query=" + text);
    default:
        return Address(hosts.webDirectory3Host, "/bin/rsssearch.cgi?x=0&y=0&period=0&q=" + text);
    }
}

} // namespace

// The span points into a constant table with static storage, so callers may keep it.
std::span<const SearchChoice> DayPopWhereChoices() {
    return kWhereChoices;
}

std::span<const SearchChoice> DayPopLanguageChoices() {
    return kLanguageChoices;
}

// "C++ & Qt" becomes "C%2B%2B %26 Qt" here and "C%2B%2B+%26+Qt" in Address, so a typed plus and a
// blank stay distinct.
std::string SearchQueryValue(std::string_view typed) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    std::string value;
    value.reserve(typed.size());
    for (const char character : typed) {
        const auto byte = static_cast<unsigned char>(character);
        if (NeedsEncoding(byte)) {
            value += '%';
            // High half first: "&" is 0x26, which gives "2", then "6".
            value += kHexDigits[byte >> 4U];
            value += kHexDigits[byte & 0x0FU];
        } else {
            value += character;
        }
    }
    return value;
}

SearchRequest BuildSearchRequest(const SearchForm& form, const InstallationSettings& hosts) {
    switch (form.tab) {
    case SearchTab::Feedster:
        return {FeedsterAddress(form.feedster, hosts.feedsterHost), false};
    case SearchTab::DayPop:
        return {DayPopAddress(form.dayPop, hosts.dayPopHost), false};
    case SearchTab::Web:
        break;
    }
    // Reached by the web tab, and by a value outside the enum too; true marks the address as a
    // page for the browser.
    return {WebDirectoryAddress(form.web, hosts), true};
}

} // namespace tamsik
