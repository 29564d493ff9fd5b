/*
 * Checks the search box and the unread-only switch over the item list. Each case builds a row and
 * a filter, then asks whether the row passes, giving the filter the row's search text and read
 * state just as separate arguments. A last test looks at the filter itself, at when it counts as
 * empty and how typed text is cut into words.
 */
#include "reading/core/ItemFilter.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "reading/core/ItemRows.h"

namespace tamsik {
namespace {

struct FilterCase {
    // Used as the gtest name suffix too, so letters and digits only, and no two alike.
    const char* name;
    std::string typed;
    bool unreadOnly;
    std::string title;
    std::string author;
    std::string category;
    bool read;
    bool accepted;
};

void PrintTo(const FilterCase& row, std::ostream* out) {
    *out << row.name;
}

class ItemFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ItemFilters, LetThroughTheRowsHoldingEveryWord) {
    const FilterCase& row = GetParam();
    // The key and both dates play no part in these cases, hence the 0 and the two empty texts.
    const ItemRow item = MakeItemRow(0, {row.title, row.read, "", "", row.author, row.category});
    const ItemFilter filter = MakeItemFilter(row.typed, row.unreadOnly);
    EXPECT_EQ(ItemFilterAccepts(filter, ItemSearchText(item), item.read), row.accepted);
}

// Typed words and row text are compared without case or accents, so "ÉTÉ" finds "ete" and the
// reverse. Each word may match in a different field, but none may run over from one into the next:
// "indiendupont" fails although the title ends in "indien" and the author is "Dupont".
INSTANTIATE_TEST_SUITE_P(
    Rows, ItemFilters,
    ::testing::Values(
        FilterCase{"NothingTypedLetsEveryRowThrough", "", false, "Titre", "", "", true, true},
        FilterCase{"BlanksAloneAreNoWord", "  \t ", false, "Titre", "", "", true, true},
        FilterCase{"AWordInTheTitle", "marché", false, "Le marché du livre", "", "", false, true},
        FilterCase{"LettersInsideAWord", "arch", false, "Le marché du livre", "", "", false, true},
        FilterCase{"WithoutAccentsFindsAccents", "ete", false, "Été indien", "", "", false, true},
        FilterCase{"AccentsTypedFindPlainLetters", "ÉTÉ", false, "Un ete calme", "", "", false, true},
        FilterCase{"CaseIgnored", "LIVRE", false, "Le marché du livre", "", "", false, true},
        FilterCase{"AWordInTheAuthor", "dupont", false, "Titre", "Marie Dupont", "", false, true},
        FilterCase{"AWordInTheCategory", "economie", false, "Titre", "", "Économie", false, true},
        FilterCase{"EveryWordInAnyOrder", "livre marché", false, "Le marché du livre", "", "", false, true},
        FilterCase{"WordsFromSeveralFields", "ete dupont", false, "Été", "Dupont", "", false, true},
        FilterCase{"OneWordMissingHidesTheRow", "livre disque", false, "Le marché du livre", "", "", false,
                   false},
        FilterCase{"NoWordAcrossTwoFields", "indiendupont", false, "Été indien", "Dupont", "", false, false},
        FilterCase{"PublicationDateNotSearched", "2002", false, "Titre", "", "", false, false},
        FilterCase{"UnreadOnlyHidesARead", "", true, "Titre", "", "", true, false},
        FilterCase{"UnreadOnlyKeepsAnUnread", "", true, "Titre", "", "", false, true},
        FilterCase{"UnreadOnlyAndAWordBothNeeded", "titre", true, "Titre", "", "", true, false}),
    [](const ::testing::TestParamInfo<FilterCase>& row) { return row.param.name; });

TEST(ItemFilter, IsEmptyWithoutWordsOrUnreadOnly) {
    EXPECT_TRUE(MakeItemFilter(" ", false).empty());
    EXPECT_FALSE(MakeItemFilter(" ", true).empty());
    // The no-break space U+00A0 separates words like a plain blank, and runs of blanks yield no
    // empty word.
    EXPECT_EQ(MakeItemFilter(" Été\u00A0indien  x ", false).words,
              (std::vector<std::string>{"ete", "indien", "x"}));
}

} // namespace
} // namespace tamsik
