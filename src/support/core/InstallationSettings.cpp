/*
 * Reads an installation's settings from key=value text. Parsing starts from the built-in defaults
 * and overwrites a field for each line it recognises, so a partial file is enough and the last of
 * several lines with the same key wins. Loading tries two places and parses the first file that
 * can be read.
 */
#include "support/core/InstallationSettings.h"

#include <optional>
#include <utility>

#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

// Lines are split at LF alone, so trimming the CR is what lets files with CR LF endings work. The
// result is a view into the caller's text.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The settings that name a host, by key. An empty host would make every address of that host
// unusable, so an empty line keeps the built-in one.
std::string* HostSetting(InstallationSettings& settings, std::string_view key) {
    // Member pointers let one table serve any settings object; the pointer returned leads into
    // `settings` itself, so writing through it changes that object.
    const std::pair<std::string_view, std::string InstallationSettings::*> hosts[] = {
        {"makerHost", &InstallationSettings::makerHost},
        {"feedsterHost", &InstallationSettings::feedsterHost},
        {"dayPopHost", &InstallationSettings::dayPopHost},
        {"webDirectory1Host", &InstallationSettings::webDirectory1Host},
        {"webDirectory2Host", &InstallationSettings::webDirectory2Host},
        {"webDirectory3Host", &InstallationSettings::webDirectory3Host},
    };
    for (const auto& [name, member] : hosts) {
        if (name == key) {
            return &(settings.*member);
        }
    }
    return nullptr;
}

} // namespace

InstallationSettings ParseInstallationSettings(std::string_view text) {
    InstallationSettings settings;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        // Without a final LF, end is npos and end + 1 would wrap to 0, giving the same text again
        // for ever; the last line therefore empties the view.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The first "=" divides the line, so a value may contain more of them: "a=b=c" has the
        // value "b=c".
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        // Unlike a host, the prefix may be set to nothing: an empty value replaces the default.
        if (key == "passwordKeyPrefix") {
            settings.passwordKeyPrefix = value;
        } else if (std::string* host = HostSetting(settings, key); host != nullptr && !value.empty()) {
            *host = value;
        }
    }
    return settings;
}

InstallationSettings LoadInstallationSettings(const std::filesystem::path& executableDirectory) {
    for (const std::filesystem::path& candidate :
         {executableDirectory / "tamsik.conf",
          executableDirectory / ".." / "share" / "tamsik" / "tamsik.conf"}) {
        // The files are not merged: a key absent from the first readable one gets its default,
        // even if the second file sets it.
        if (const std::optional<std::string> text = ReadWholeFile(candidate)) {
            return ParseInstallationSettings(*text);
        }
    }
    return {};
}

} // namespace tamsik
