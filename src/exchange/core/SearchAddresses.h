#pragma once

#include <span>
#include <string>
#include <string_view>

#include "support/core/InstallationSettings.h"

namespace tamsik {

// The request addresses of the feed search dialog, built from what its three tabs hold. The
// dialog downloads nothing: a Feedster or DayPop address is opened as a feed, a web directory's
// address is shown in the browser pane.

// The tabs, numbered as the dialog's tab strip numbers them.
enum class SearchTab { Feedster = 1, DayPop = 2, Web = 3 };

// The Feedster tab. The count is the text of its box, sent as typed.
struct FeedsterSearch {
    std::string text;
    std::string count = "15";
    bool sortByDate = true; // "Date"; otherwise "Pertinence"
    bool blogsOnly = false; // "Sur les blogs seulement"; otherwise "Partourt"
};

// The DayPop tab; `where` and `language` are the texts its two lists show.
struct DayPopSearch {
    std::string text;
    std::string count = "15";
    bool sortByDate = true;  // "Date"; otherwise "Pertinence"
    bool titlesOnly = false; // "les titres seulement"; otherwise "le texte complet"
    std::string where = "Flux RSS et blogs";
    std::string language = "Toutes les langues";
};

// The web tab: directory 1 or 2 when that one is chosen, any other number means directory 3.
struct WebSearch {
    std::string text;
    int directory = 1;
};

// The whole dialog: the selected tab decides which of the three is read.
struct SearchForm {
    SearchTab tab = SearchTab::Feedster;
    FeedsterSearch feedster;
    DayPopSearch dayPop;
    WebSearch web;
};

struct SearchRequest {
    std::string address;
    bool inBrowser = false; // a web directory's result page, not a feed
};

// An entry of one of the DayPop lists and what it adds to the address (nothing for some).
struct SearchChoice {
    std::string_view caption;
    std::string_view part;
};

// In the order the lists show them; the first is the one shown when the dialog opens.
std::span<const SearchChoice> DayPopWhereChoices();
std::span<const SearchChoice> DayPopLanguageChoices();

// `typed` made safe to stand as one query value: blanks stay (the whole address has them
// replaced by "+" last), the characters that would end the value, start a fragment or be read
// as an escape ("%", "&", "#", "?", "+", "=", ";") and control characters are percent-encoded.
// Everything else, letters beyond ASCII included, is kept as typed.
std::string SearchQueryValue(std::string_view typed);

// The address of the search the form describes, on the host that `hosts` gives for it.
SearchRequest BuildSearchRequest(const SearchForm& form, const InstallationSettings& hosts);

} // namespace tamsik
