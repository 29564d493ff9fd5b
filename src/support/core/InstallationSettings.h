#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tamsik {

// Values that belong to an installation rather than to a user, read from tamsik.conf beside the
// program. Each has a built-in default.
struct InstallationSettings {
    // Passwords in feeds.xml are enciphered under this prefix followed by the feed's key; an
    // installation that must read passwords stored by an earlier one keeps that one's prefix.
    std::string passwordKeyPrefix = "##K8-Tr61";

    // The maker's web host: the Help menu and the about box open its home, product, FAQ and
    // update pages over plain HTTP. The built-in value is a placeholder; an installation names
    // its maker's real host.
    std::string makerHost = "orvek.example.com";

    // The hosts of the feed search: the two engines that answer with an RSS feed and the three
    // web directories whose result pages the browser pane shows. Each is asked over plain HTTP
    // with its own fixed path and query. The directories the dialog was made for are gone, so
    // the built-in values are placeholders; an installation points them at services that answer
    // the same paths.
    std::string feedsterHost = "feedster.example.com";
    std::string dayPopHost = "daypop.example.com";
    std::string webDirectory1Host = "directory1.example.com";
    std::string webDirectory2Host = "directory2.example.com";
    std::string webDirectory3Host = "directory3.example.com";
};

// Reads `key=value` lines; blank lines, lines starting with '#' and unknown keys are skipped.
InstallationSettings ParseInstallationSettings(std::string_view text);

// tamsik.conf beside the executable, else in ../share/tamsik, else the built-in defaults.
InstallationSettings LoadInstallationSettings(const std::filesystem::path& executableDirectory);

} // namespace tamsik
