/*
 * Picks the data directory by trying places in a fixed order, each return ending the search, with
 * the executable's directory as the last resort. Nothing is created here.
 */
#include "support/core/DataDirectory.h"

namespace tamsik {

std::filesystem::path ResolveDataDirectory(const DataDirectoryPlaces& places) {
    if (places.tamsikHome && !places.tamsikHome->empty()) {
        return std::filesystem::path(*places.tamsikHome);
    }
    // With an error code, a failed lookup counts as no portable install instead of throwing.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(places.executableDirectory / "feeds.xml", ignored)) {
        return places.executableDirectory;
    }
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (places.xdgDataHome && std::filesystem::path(*places.xdgDataHome).is_absolute()) {
        return std::filesystem::path(*places.xdgDataHome) / "tamsik";
    }
    if (places.home && !places.home->empty()) {
        return std::filesystem::path(*places.home) / ".local" / "share" / "tamsik";
    }
    return places.executableDirectory;
}

} // namespace tamsik
