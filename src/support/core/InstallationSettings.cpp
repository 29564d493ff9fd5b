#include "support/core/InstallationSettings.h"

#include <optional>

#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

InstallationSettings ParseInstallationSettings(std::string_view text) {
    InstallationSettings settings;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        if (key == "passwordKeyPrefix") {
            settings.passwordKeyPrefix = value;
        } else if (key == "makerHost" && !value.empty()) {
            settings.makerHost = value;
        }
    }
    return settings;
}

InstallationSettings LoadInstallationSettings(const std::filesystem::path& executableDirectory) {
    for (const std::filesystem::path& candidate :
         {executableDirectory / "tamsik.conf",
          executableDirectory / ".." / "share" / "tamsik" / "tamsik.conf"}) {
        if (const std::optional<std::string> text = ReadWholeFile(candidate)) {
            return ParseInstallationSettings(*text);
        }
    }
    return {};
}

} // namespace tamsik
