/*
 * Checks the French sentence ImportSummaryText builds from a tally, comparing it whole, with its
 * wording, plural agreement and accents.
 */
#include "exchange/core/ImportSummary.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct SummaryCase {
    // Feeds added, feeds already there, then the names of the failed ones. The failed count is the
    // number of names: three names give "3 en échec (Un, Deux, Trois)", and with none the
    // parentheses go too.
    ImportTally tally;
    const char* text;
};

void PrintTo(const SummaryCase& row, std::ostream* out) {
    *out << row.text;
}

class ImportSummary : public testing::TestWithParam<SummaryCase> {};

TEST_P(ImportSummary, CountsWhatWasAddedAlreadyThereAndFailedNamingTheFailedOnes) {
    EXPECT_EQ(ImportSummaryText(GetParam().tally), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Tallies, ImportSummary,
    testing::Values(
        SummaryCase{{5, 2, {"Nom du flux"}},
                    "Importation terminée : 5 flux ajoutés, 2 déjà présents, 1 en échec (Nom du flux)"},
        // The singular below two, as French has it.
        SummaryCase{{0, 0, {}}, "Importation terminée : 0 flux ajouté, 0 déjà présent, 0 en échec"},
        SummaryCase{{1, 1, {}}, "Importation terminée : 1 flux ajouté, 1 déjà présent, 0 en échec"},
        SummaryCase{{0, 3, {"Un", "Deux", "Trois"}},
                    "Importation terminée : 0 flux ajouté, 3 déjà présents, 3 en échec (Un, Deux, Trois)"}));

} // namespace
} // namespace tamsik
