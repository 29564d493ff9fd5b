/*
 * Checks WriteWholeFile and ReadWholeFile on real files, each test in its own temporary directory.
 * Contents are compared byte for byte. Counting the directory entries afterwards shows whether a
 * save left a temporary file beside its target.
 */
#include "support/core/WholeFile.h"

#include <gtest/gtest.h>

#include "support/core/TemporaryDirectory.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tamsik {
namespace {

std::size_t FilesIn(const std::filesystem::path& directory) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator()));
}

TEST(WholeFile, WritesANewFileAndReadsItBack) {
    test::TemporaryDirectory dir;
    // The explicit length keeps the zero byte and what follows it; without it the string would end
    // after "a".
    const std::string bytes("a\0b\r\nc", 6);
    ASSERT_TRUE(WriteWholeFile(dir / "new.xml", bytes));
    EXPECT_EQ(ReadWholeFile(dir / "new.xml"), bytes);
    EXPECT_EQ(FilesIn(dir.path()), 1U) << "no temporary file is left behind";
}

TEST(WholeFile, ReplacesAnExistingFileWhole) {
    test::TemporaryDirectory dir;
    ASSERT_TRUE(WriteWholeFile(dir / "f.xml", std::string(10000, 'x')));
    // Going from 10000 bytes to 5 shows that no tail of the longer content survives.
    ASSERT_TRUE(WriteWholeFile(dir / "f.xml", "short"));
    EXPECT_EQ(ReadWholeFile(dir / "f.xml"), "short");
    EXPECT_EQ(FilesIn(dir.path()), 1U);
}

TEST(WholeFile, FailsWithAReasonAndLeavesNothingWhenTheDirectoryIsMissing) {
    test::TemporaryDirectory dir;
    std::string error;
    EXPECT_FALSE(WriteWholeFile(dir / "missing" / "f.xml", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(FilesIn(dir.path()), 0U);
}

TEST(WholeFile, ReadingAMissingFileGivesNothing) {
    test::TemporaryDirectory dir;
    EXPECT_EQ(ReadWholeFile(dir / "absent.xml"), std::nullopt);
}

#ifndef _WIN32
TEST(WholeFile, KeepsThePermissionsOfTheFileItReplaces) {
    test::TemporaryDirectory dir;
    ASSERT_TRUE(WriteWholeFile(dir / "f.xml", "old"));
    // 0600 differs from the mode a new file usually gets, so a replacement created with default
    // permissions would be noticed.
    ASSERT_EQ(::chmod((dir / "f.xml").c_str(), 0600), 0);
    ASSERT_TRUE(WriteWholeFile(dir / "f.xml", "new"));
    struct stat status {};
    ASSERT_EQ(::stat((dir / "f.xml").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
}
#endif

} // namespace
} // namespace tamsik
