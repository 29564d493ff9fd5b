#pragma once

#include <string>
#include <vector>

namespace tamsik {

// What became of the ticked feeds once an import is over.
struct ImportTally {
    // Subscribed by this import.
    int added = 0;
    // Passed over: their address was subscribed already.
    int present = 0;
    // The names in the list of those not subscribed: no answer, an error, no usable feed.
    std::vector<std::string> failed;

    bool operator==(const ImportTally&) const = default;
};

// The text the import ends with: "Importation terminée : 5 flux ajoutés, 2 déjà présents, 1 en
// échec (Nom du flux)", each count in the singular below two, the failed feeds named in order.
std::string ImportSummaryText(const ImportTally& tally);

} // namespace tamsik
