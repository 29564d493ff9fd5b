/*
 * Checks FoldedForSearch against a table of texts and the folded form expected of each: lower
 * case, accents removed, ligatures spelled out, and text of other kinds left as it is. Each row
 * becomes one test through the parameterised suite.
 */
#include "reading/core/SearchFolding.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

// The name ends up in the test's own name, so it must be unique in the table and hold nothing but
// ASCII letters, digits and underscores.
struct FoldingCase {
    const char* name;
    std::string text;
    std::string folded;
};

void PrintTo(const FoldingCase& row, std::ostream* out) {
    *out << row.name;
}

class SearchFolding : public ::testing::TestWithParam<FoldingCase> {};

TEST_P(SearchFolding, GivesLowerCaseWithoutAccents) {
    EXPECT_EQ(FoldedForSearch(GetParam().text), GetParam().folded);
}

// The ill-formed row splits its literals after \xFF because a hex escape takes in as many hex
// digits as follow, and B is one. Capital B still becomes b there, so folding goes on past the bad
// byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchFolding,
    ::testing::Values(FoldingCase{"AsciiCapitals", "Le MONDE 2024", "le monde 2024"},
                      FoldingCase{"FrenchAccents", "Été à l'École, où Noël", "ete a l'ecole, ou noel"},
                      FoldingCase{"CapitalAccents", "ÀÂÇÈÉÊËÎÏÔÙÛÜŸ", "aaceeeeiiouuuy"},
                      FoldingCase{"Ligatures", "Œuvre, cœur, Æsop, Straße", "oeuvre, coeur, aesop, strasse"},
                      FoldingCase{"LatinExtended", "Łódź Dvořák Ångström", "lodz dvorak angstrom"},
                      FoldingCase{"CombiningMarks", "e\u0301te\u0301", "ete"},
                      FoldingCase{"TypographicApostropheAndNoBreakSpace", "L\u2019été\u00A0:", "l'ete :"},
                      FoldingCase{"GreekAndCyrillicCapitals", "ΑΘΗΝΑ Москва", "αθηνα москва"},
                      FoldingCase{"MultiplicationSignKept", "3×4÷2", "3×4÷2"},
                      FoldingCase{"OtherScriptsKept", "東京 ✓", "東京 ✓"},
                      FoldingCase{"IllFormedBytesKept",
                                  "a\xFF"
                                  "B",
                                  "a\xFF"
                                  "b"},
                      FoldingCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<FoldingCase>& row) { return row.param.name; });

} // namespace
} // namespace tamsik
