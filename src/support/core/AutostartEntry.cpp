#include "support/core/AutostartEntry.h"

#include <system_error>

#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

std::optional<std::filesystem::path> AbsoluteDirectory(const std::optional<std::string>& value) {
    // XDG base directories must be absolute; a relative value is ignored, as it would depend on
    // whichever directory the session happened to start the program in.
    if (!value || value->empty() || !std::filesystem::path(*value).is_absolute()) {
        return std::nullopt;
    }
    return std::filesystem::path(*value);
}

// Inside double quotes a launcher takes these four characters literally only after a backslash.
// A percent sign starts a field code (%f, %u) wherever it stands, so a literal one is doubled.
std::string QuotedArgument(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Every value of a desktop entry is read with these escapes undone before anything else.
std::string EscapedStringValue(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

} // namespace

std::optional<std::filesystem::path> AutostartDirectory(const AutostartPlaces& places) {
    if (const auto configHome = AbsoluteDirectory(places.xdgConfigHome)) {
        return *configHome / "autostart";
    }
    if (const auto home = AbsoluteDirectory(places.home)) {
        return *home / ".config" / "autostart";
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> AutostartEntryFile(const AutostartPlaces& places,
                                                        const std::filesystem::path& executable) {
    const auto directory = AutostartDirectory(places);
    const std::filesystem::path name = executable.stem();
    if (!directory || name.empty()) {
        return std::nullopt;
    }
    return *directory / (name.string() + ".desktop");
}

std::string DesktopEntryExec(std::string_view executablePath) {
    return EscapedStringValue(QuotedArgument(executablePath));
}

std::string AutostartEntryText(const std::filesystem::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tamsik\n"
           "Exec=" +
           DesktopEntryExec(executable.string()) +
           "\n"
           "Terminal=false\n";
}

bool IsStartWithWindows(const AutostartPlaces& places, const std::filesystem::path& executable) {
    const auto entry = AutostartEntryFile(places, executable);
    std::error_code ignored;
    return entry && std::filesystem::is_regular_file(*entry, ignored);
}

void SetStartWithWindows(bool enable, const AutostartPlaces& places,
                         const std::filesystem::path& executable) {
    const auto entry = AutostartEntryFile(places, executable);
    if (!entry) {
        return;
    }
    std::error_code ignored;
    if (enable) {
        std::filesystem::create_directories(entry->parent_path(), ignored);
        // Written again even when it exists, so that an entry left by an older copy of the program
        // elsewhere starts this one. A write that fails leaves the entry as it was, and
        // IsStartWithWindows reports that.
        static_cast<void>(WriteWholeFile(*entry, AutostartEntryText(executable)));
        return;
    }
    // A directory of that name is nobody's autostart entry; a link is removed, not its target.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(*entry, ignored))) {
        std::filesystem::remove(*entry, ignored);
    }
}

} // namespace tamsik
