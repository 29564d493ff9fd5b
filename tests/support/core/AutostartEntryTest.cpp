#include "support/core/AutostartEntry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

// What a launcher makes of an Exec value that holds one quoted argument: first the escapes of
// string values, then the quoting, then the doubled percent signs. Nothing when the value breaks
// the rules a launcher applies.
std::optional<std::string> LauncherArgument(std::string_view exec) {
    // This pass has to finish before the quotes are looked at, because the string escapes wrap the
    // quoting escapes. The text \\" in the file becomes \" here, and the second pass turns that
    // into a plain quote.
    std::string unescaped;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '\\') {
            unescaped += exec[i];
            continue;
        }
        if (++i == exec.size()) {
            return std::nullopt;
        }
        switch (exec[i]) {
        case '\\':
            unescaped += '\\';
            break;
        case 'n':
            unescaped += '\n';
            break;
        case 't':
            unescaped += '\t';
            break;
        case 'r':
            unescaped += '\r';
            break;
        case 's':
            unescaped += ' ';
            break;
        default:
            return std::nullopt;
        }
    }
    // The size test comes first because front() and back() need a non-empty string, and because a
    // lone quote would otherwise pass as both the opening and the closing one.
    if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"') {
        return std::nullopt;
    }
    std::string argument;
    // The bounds leave out the opening and closing quotes, so a quote met inside the loop without
    // a backslash is an error.
    for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
        char c = unescaped[i];
        if (c == '"' || c == '`' || c == '$') {
            return std::nullopt; // unescaped: would end the quotes or be run by a shell
        }
        if (c == '\\') {
            c = unescaped[++i];
            if (c != '"' && c != '`' && c != '$' && c != '\\') {
                return std::nullopt;
            }
        } else if (c == '%') {
            // A percent sign just before the closing quote compares that quote with '%' and is
            // refused, so the index stays inside the string. For %% the variable c still holds one
            // percent sign, which is what gets appended.
            if (unescaped[++i] != '%') {
                return std::nullopt; // a field code
            }
        }
        argument += c;
    }
    return argument;
}

// The Exec line of an entry's text.
std::string ExecOf(const std::string& entryText) {
    // The leading newline ties the match to the start of a line, so a key such as TryExec is not
    // mistaken for this one.
    const std::string key = "\nExec=";
    const std::size_t start = entryText.find(key);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t valueStart = start + key.size();
    // If no newline follows, the subtraction gives a count larger than what is left, and substr
    // cuts it to the end of the text.
    return entryText.substr(valueStart, entryText.find('\n', valueStart) - valueStart);
}

// Counts direct children only, subdirectories included, and throws if the directory does not
// exist. Tests use it to notice stray temporary files beside the entry.
std::size_t FilesIn(const std::filesystem::path& directory) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
        ++count;
    }
    return count;
}

// The first place is the configuration directory and the second the home directory. An unset,
// empty or relative first value falls back to .config below the second, and a relative home gives
// no directory at all rather than one that depends on the working directory.
TEST(AutostartEntry, LivesInTheSessionsAutostartDirectory) {
    struct Row {
        const char* why;
        AutostartPlaces places;
        std::optional<std::filesystem::path> expected;
    };
    const Row rows[] = {
        {"XDG_CONFIG_HOME", {"/cfg", "/home/u"}, "/cfg/autostart"},
        {"an unset XDG_CONFIG_HOME", {{}, "/home/u"}, "/home/u/.config/autostart"},
        {"an empty XDG_CONFIG_HOME", {"", "/home/u"}, "/home/u/.config/autostart"},
        {"a relative XDG_CONFIG_HOME", {"cfg", "/home/u"}, "/home/u/.config/autostart"},
        {"no HOME either", {{}, {}}, std::nullopt},
        {"a relative HOME", {"cfg", "home"}, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AutostartDirectory(row.places), row.expected) << row.why;
    }
}

// Only the extension is replaced and the case is kept, so Tamsik.bin gives Tamsik.desktop and not
// tamsik.desktop. Without a directory there is no file name either.
TEST(AutostartEntry, IsNamedAfterTheExecutableWithoutItsExtension) {
    const AutostartPlaces places{"/cfg", {}};
    EXPECT_EQ(AutostartEntryFile(places, "/opt/Tamsik/tamsik"),
              std::filesystem::path("/cfg/autostart/tamsik.desktop"));
    EXPECT_EQ(AutostartEntryFile(places, "/opt/Tamsik/Tamsik.bin"),
              std::filesystem::path("/cfg/autostart/Tamsik.desktop"));
    EXPECT_EQ(AutostartEntryFile({{}, {}}, "/opt/Tamsik/tamsik"), std::nullopt);
}

// Two layers of escaping add up in the expected values. A quote in the path becomes \" for the
// quoting and then \\" for the string value, and a single backslash grows to four. A newline needs
// the string layer only, so the raw literal holds a backslash and the letter n. Percent signs are
// doubled, while the other shell characters are left to the quotes.
TEST(AutostartEntry, ExecQuotesThePathSoThatALauncherRunsItAsItIs) {
    struct Row {
        const char* path;
        const char* exec;
    };
    const Row rows[] = {
        {"/usr/bin/tamsik", R"("/usr/bin/tamsik")"},
        {"/home/u/Mes programmes/tamsik", R"("/home/u/Mes programmes/tamsik")"},
        {R"(/opt/"beta"/tamsik)", R"("/opt/\\"beta\\"/tamsik")"},
        {"/opt/`id`/tamsik", R"("/opt/\\`id\\`/tamsik")"},
        {"/opt/$HOME/tamsik", R"("/opt/\\$HOME/tamsik")"},
        {R"(/opt/a\b/tamsik)", R"("/opt/a\\\\b/tamsik")"},
        {"/opt/100%u/tamsik", R"("/opt/100%%u/tamsik")"},
        {"/opt/it's; <here> & ~|*?#()/tamsik", R"("/opt/it's; <here> & ~|*?#()/tamsik")"},
        {"/opt/line\nbreak/été/tamsik", R"("/opt/line\nbreak/été/tamsik")"},
    };
    for (const Row& row : rows) {
        const std::string exec = DesktopEntryExec(row.path);
        EXPECT_EQ(exec, row.exec) << row.path;
        // The literal comparison fixes the exact spelling; this one proves that the spelling means
        // the original path to a reader applying the rules in reverse.
        EXPECT_EQ(LauncherArgument(exec), std::optional<std::string>(row.path)) << row.path;
    }
}

TEST(AutostartEntry, IsADesktopEntryThatStartsTheExecutable) {
    const std::string text = AutostartEntryText("/opt/Tamsik 3/tamsik");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: the group header must be the first line.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0U);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Tamsik\n"), std::string::npos);
    EXPECT_EQ(LauncherArgument(ExecOf(text)), std::optional<std::string>("/opt/Tamsik 3/tamsik"));
}

TEST(AutostartEntry, IsWrittenReadBackAndRemoved) {
    test::TemporaryDirectory config;
    const AutostartPlaces places{config.path().string(), {}};
    const std::filesystem::path executable = "/opt/Tamsik/tamsik";
    const std::filesystem::path entry = config / "autostart/tamsik.desktop";

    // At this point the autostart directory has not been created, so asking for the state must
    // cope with its absence.
    EXPECT_FALSE(IsStartWithWindows(places, executable));
    SetStartWithWindows(true, places, executable);
    EXPECT_TRUE(IsStartWithWindows(places, executable));
    EXPECT_EQ(ReadWholeFile(entry), std::optional<std::string>(AutostartEntryText(executable)));

    // Switching on twice must replace the existing entry with the same text, not fail on it or add
    // a second file.
    SetStartWithWindows(true, places, executable);
    EXPECT_TRUE(IsStartWithWindows(places, executable));
    EXPECT_EQ(ReadWholeFile(entry), std::optional<std::string>(AutostartEntryText(executable)));
    EXPECT_EQ(FilesIn(config / "autostart"), 1U) << "one entry, no temporary file left";

    SetStartWithWindows(false, places, executable);
    EXPECT_FALSE(IsStartWithWindows(places, executable));
    EXPECT_FALSE(std::filesystem::exists(entry));
}

// The state depends on an entry of the right name being there, not on its content: a single "?" is
// no desktop entry, yet it counts as on. The name comes from the executable, so /usr/bin/other
// looks for a different file.
TEST(AutostartEntry, OfAnotherToolCountsAsOnWhateverItHoldsAndIsRemovedWhenOff) {
    test::TemporaryDirectory config;
    const AutostartPlaces places{config.path().string(), {}};
    std::filesystem::create_directories(config / "autostart");
    ASSERT_TRUE(WriteWholeFile(config / "autostart/tamsik.desktop", "?"));
    EXPECT_TRUE(IsStartWithWindows(places, "/usr/bin/tamsik"));
    EXPECT_FALSE(IsStartWithWindows(places, "/usr/bin/other")) << "entries of other programs are not ours";
    SetStartWithWindows(false, places, "/usr/bin/tamsik");
    EXPECT_FALSE(IsStartWithWindows(places, "/usr/bin/tamsik"));
}

// Switching off must not create the directory as a side effect.
TEST(AutostartEntry, SwitchedOffWithoutAnAutostartDirectoryChangesNothing) {
    test::TemporaryDirectory config;
    const AutostartPlaces places{config.path().string(), {}};
    SetStartWithWindows(false, places, "/usr/bin/tamsik");
    EXPECT_FALSE(std::filesystem::exists(config / "autostart"));
    EXPECT_FALSE(IsStartWithWindows(places, "/usr/bin/tamsik"));
}

TEST(AutostartEntry, ThatCannotBeWrittenIsNeitherReportedNorLeftHalfWritten) {
    test::TemporaryDirectory scratch;
    // A configuration "directory" that is a file: nothing can be created below it.
    ASSERT_TRUE(WriteWholeFile(scratch / "config", "not a directory"));
    const AutostartPlaces fileAsConfig{(scratch / "config").string(), {}};
    // The call has to return normally, since an exception leaving it would fail the test. The
    // state read afterwards is the only sign that nothing was written.
    SetStartWithWindows(true, fileAsConfig, "/usr/bin/tamsik");
    EXPECT_FALSE(IsStartWithWindows(fileAsConfig, "/usr/bin/tamsik"));
    EXPECT_EQ(ReadWholeFile(scratch / "config"), std::optional<std::string>("not a directory"));

    // A directory where the entry should be: the write fails, and switching off leaves it alone.
    std::filesystem::create_directories(scratch / "other/autostart/tamsik.desktop");
    const AutostartPlaces blocked{(scratch / "other").string(), {}};
    SetStartWithWindows(true, blocked, "/usr/bin/tamsik");
    EXPECT_FALSE(IsStartWithWindows(blocked, "/usr/bin/tamsik"));
    SetStartWithWindows(false, blocked, "/usr/bin/tamsik");
    // The directory is empty, so a plain filesystem remove would have deleted it. It must survive
    // because only a file counts as an entry.
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "other/autostart/tamsik.desktop"));
    // The count of one is the blocking directory itself.
    EXPECT_EQ(FilesIn(scratch / "other/autostart"), 1U) << "no temporary file left";

    // Without any place for the entry, both operations do nothing.
    SetStartWithWindows(true, {{}, {}}, "/usr/bin/tamsik");
    EXPECT_FALSE(IsStartWithWindows({{}, {}}, "/usr/bin/tamsik"));
}

TEST(AutostartEntry, InAReadOnlyDirectoryIsLeftAsItWas) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into read-only directories";
    }
    test::TemporaryDirectory config;
    const AutostartPlaces places{config.path().string(), {}};
    const std::filesystem::path executable = "/usr/bin/tamsik";
    SetStartWithWindows(true, places, executable);
    ASSERT_TRUE(IsStartWithWindows(places, executable));
    // Removing a file needs write permission on its directory, so the entry cannot be deleted now.
    // Read and search permission stay, which lets the state still be looked up.
    ASSERT_EQ(::chmod((config / "autostart").c_str(), S_IRUSR | S_IXUSR), 0);
    SetStartWithWindows(false, places, executable);
    EXPECT_TRUE(IsStartWithWindows(places, executable));
    // Write permission has to come back before the last removal, which shows that the earlier
    // failure left the entry in a state that can still be switched off.
    ASSERT_EQ(::chmod((config / "autostart").c_str(), S_IRWXU), 0);
    SetStartWithWindows(false, places, executable);
    EXPECT_FALSE(IsStartWithWindows(places, executable));
}

} // namespace
} // namespace tamsik
