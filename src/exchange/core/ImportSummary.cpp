/*
 * Builds the French closing text of an import from its tally, choosing singular or plural by each
 * count and naming the failed feeds in brackets only when there are some.
 */
#include "exchange/core/ImportSummary.h"

#include <cstddef>

namespace tamsik {
namespace {

// French puts 0 and 1 in the singular.
std::string Counted(int count, const std::string& singular, const std::string& plural) {
    return std::to_string(count) + " " + (count < 2 ? singular : plural);
}

} // namespace

std::string ImportSummaryText(const ImportTally& tally) {
    std::string text = "Importation terminée : " + Counted(tally.added, "flux ajouté", "flux ajoutés") +
                       ", " + Counted(tally.present, "déjà présent", "déjà présents") + ", " +
                       std::to_string(tally.failed.size()) + " en échec";
    if (tally.failed.empty()) {
        return text;
    }
    text += " (";
    for (std::size_t i = 0; i < tally.failed.size(); ++i) {
        // No comma goes before the first name, so failures A and B give " (A, B)".
        text += (i == 0 ? "" : ", ") + tally.failed[i];
    }
    return text + ")";
}

} // namespace tamsik
