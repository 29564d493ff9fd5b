#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tamsik {

// What decides where the user's data lives.
struct DataDirectoryPlaces {
    std::optional<std::string> tamsikHome; // TAMSIK_HOME
    std::filesystem::path executableDirectory;
    std::optional<std::string> xdgDataHome; // XDG_DATA_HOME
    std::optional<std::string> home;        // HOME
};

// TAMSIK_HOME when set; the executable's directory when a feeds.xml lies beside it (a portable
// install); otherwise $XDG_DATA_HOME/tamsik, ~/.local/share/tamsik when that is not set.
std::filesystem::path ResolveDataDirectory(const DataDirectoryPlaces& places);

} // namespace tamsik
