/*
 * Checks which directory ResolveDataDirectory picks from four places, handed over as plain values
 * so that no row depends on the environment of the test run. The rows share two temporary
 * directories, and a failure prints the reason its row exists.
 */
#include "support/core/DataDirectory.h"

#include <gtest/gtest.h>

#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

TEST(DataDirectory, IsChosenInOrderOfPrecedence) {
    test::TemporaryDirectory portable;
    test::TemporaryDirectory installed;
    ASSERT_TRUE(WriteWholeFile(portable / "feeds.xml", "<favoris/>"));

    struct Row {
        const char* why;
        DataDirectoryPlaces places;
        std::filesystem::path expected;
    };
    // The places stand in the order TAMSIK_HOME, program directory, XDG_DATA_HOME, HOME. With none
    // of the variables set, the program's own directory is the answer even without feeds.xml in
    // it.
    const Row rows[] = {
        {"TAMSIK_HOME wins over a portable install", {"/t/home", portable.path(), "/xdg", "/h"}, "/t/home"},
        {"an empty TAMSIK_HOME counts as unset", {"", installed.path(), "/xdg", "/h"}, "/xdg/tamsik"},
        {"feeds.xml beside the program makes it portable",
         {{}, portable.path(), "/xdg", "/h"},
         portable.path()},
        {"XDG_DATA_HOME", {{}, installed.path(), "/xdg", "/h"}, "/xdg/tamsik"},
        {"a relative XDG_DATA_HOME is ignored",
         {{}, installed.path(), "rel", "/h"},
         "/h/.local/share/tamsik"},
        {"HOME without XDG_DATA_HOME", {{}, installed.path(), {}, "/h"}, "/h/.local/share/tamsik"},
        {"nothing set at all", {{}, installed.path(), {}, {}}, installed.path()},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ResolveDataDirectory(row.places), row.expected) << row.why;
    }
}

} // namespace
} // namespace tamsik
