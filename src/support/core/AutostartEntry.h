#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// What decides where the user's session looks for programs to start.
struct AutostartPlaces {
    std::optional<std::string> xdgConfigHome; // XDG_CONFIG_HOME
    std::optional<std::string> home;          // HOME
};

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when XDG_CONFIG_HOME is unset, empty or
// relative; nothing when HOME is needed and is not an absolute directory either.
std::optional<std::filesystem::path> AutostartDirectory(const AutostartPlaces& places);

// The entry that starts `executable` with the session: the executable's name without its
// extension, followed by ".desktop", in the autostart directory.
std::optional<std::filesystem::path> AutostartEntryFile(const AutostartPlaces& places,
                                                        const std::filesystem::path& executable);

// The value of an `Exec` key that runs `executablePath` with no arguments: the path between
// double quotes with `"`, `` ` ``, `$` and `\` escaped by a backslash, then escaped again as any
// string value of a desktop entry is, and `%` doubled so that it is no field code.
std::string DesktopEntryExec(std::string_view executablePath);

// The whole text of the autostart entry of `executable`.
std::string AutostartEntryText(const std::filesystem::path& executable);

// True when the autostart entry of `executable` exists: its presence is the whole of the option,
// whatever it holds, so an entry written by hand or by another tool counts as on.
bool IsStartWithWindows(const AutostartPlaces& places, const std::filesystem::path& executable);

// Writes the entry when `enable` is true, creating the autostart directory when needed; removes
// it when false. The entry is written whole or not at all. Failures are not reported: the entry
// is then left as it was, and the next IsStartWithWindows says what it is.
void SetStartWithWindows(bool enable, const AutostartPlaces& places, const std::filesystem::path& executable);

} // namespace tamsik
