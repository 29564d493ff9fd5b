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
};

// Reads `key=value` lines; blank lines, lines starting with '#' and unknown keys are skipped.
InstallationSettings ParseInstallationSettings(std::string_view text);

// tamsik.conf beside the executable, else in ../share/tamsik, else the built-in defaults.
InstallationSettings LoadInstallationSettings(const std::filesystem::path& executableDirectory);

} // namespace tamsik
