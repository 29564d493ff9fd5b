// A save that runs out of disk space part way reports the failure and leaves the old file as it
// was, with no temporary file beside it. The disk is filled by a file size limit: the temporary
// file is created and takes the bytes below the limit, then the next write fails.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/core/FileSizeLimit.h"
#include "support/core/SavedDataFiles.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

using test::SavedDataFile;
using test::SavedDataFiles;

std::vector<std::string> Names(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FullDisk, ASaveThatRunsOutOfSpaceFailsAndKeepsTheOldFileWhole) {
    for (const SavedDataFile& saved : SavedDataFiles()) {
        SCOPED_TRACE(saved.kind);
        test::TemporaryDirectory dir;
        const std::filesystem::path file = dir.path() / saved.relativePath;
        saved.create(file);
        ASSERT_TRUE(saved.switchContent(file));
        const std::string old = ReadWholeFile(file).value_or("");
        const std::vector<std::string> namesBefore = Names(file.parent_path());
        ASSERT_GT(old.size(), 100U);

        {
            test::FileSizeLimit limit(old.size() / 2);
            ASSERT_TRUE(limit.engaged());
            EXPECT_FALSE(saved.switchContent(file));
        }
        EXPECT_EQ(ReadWholeFile(file), old);
        EXPECT_EQ(Names(file.parent_path()), namesBefore) << "no temporary file is left";
        EXPECT_TRUE(saved.loads(file));

        // With room again the same save goes through: the limit alone made it fail.
        ASSERT_TRUE(saved.switchContent(file));
        EXPECT_NE(ReadWholeFile(file), old);
    }
}

TEST(FullDisk, AWriteThatRunsOutOfSpaceGivesTheSystemsReason) {
    test::TemporaryDirectory dir;
    ASSERT_TRUE(WriteWholeFile(dir / "f.xml", "old"));
    std::string error;
    {
        test::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.engaged());
        EXPECT_FALSE(WriteWholeFile(dir / "f.xml", std::string(10000, 'x'), &error));
    }
    EXPECT_EQ(error, std::strerror(EFBIG));
    EXPECT_EQ(ReadWholeFile(dir / "f.xml"), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"f.xml"});
}

} // namespace
} // namespace tamsik
