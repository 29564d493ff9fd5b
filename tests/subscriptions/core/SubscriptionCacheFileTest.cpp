/*
 * Covers copying a downloaded feed into its cache file, feeds/<key>.xml, and deleting that file
 * again. Each test starts with a fresh temporary directory holding an empty "feeds" directory. The
 * refusal tests also check that neither the download nor files outside "feeds" are changed.
 */
#include "subscriptions/core/SubscriptionCacheFile.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tamsik {
namespace {

class SubscriptionCacheFiles : public ::testing::Test {
protected:
    SubscriptionCacheFiles() { std::filesystem::create_directory(dir / "feeds"); }
    test::TemporaryDirectory dir;
};

TEST_F(SubscriptionCacheFiles, ANewSubscriptionsCacheFileIsACopyOfTheDownloadReplacingAnOldOne) {
    ASSERT_TRUE(WriteWholeFile(dir / "tmp.xml", "<rss version=\"2.0\"><channel/></rss>"));
    // A file left under the same key must be replaced whole, not appended to or kept.
    ASSERT_TRUE(WriteWholeFile(dir.path() / "feeds" / "7.xml", "an older subscription's items"));
    ASSERT_TRUE(CopyIntoCacheFile(dir / "tmp.xml", dir.path(), "7"));
    EXPECT_EQ(ReadWholeFile(dir.path() / "feeds" / "7.xml"), "<rss version=\"2.0\"><channel/></rss>");
    EXPECT_EQ(CacheFilePath(dir.path(), "7"), dir.path() / "feeds" / "7.xml");
#ifndef _WIN32
    struct stat status {};
    ASSERT_EQ(::stat((dir.path() / "feeds" / "7.xml").c_str(), &status), 0);
    // The mask keeps the permission bits alone; 0600 means that the owner can read and write and
    // nobody else can do either.
    EXPECT_EQ(status.st_mode & 0777, 0600U);
#endif
}

TEST_F(SubscriptionCacheFiles, CopyingFailsWithoutADownloadAFeedsDirectoryOrAFeedKey) {
    ASSERT_TRUE(WriteWholeFile(dir / "tmp.xml", "<rss/>"));
    EXPECT_FALSE(CopyIntoCacheFile(dir / "absent.xml", dir.path(), "7"));
    EXPECT_FALSE(CopyIntoCacheFile(dir / "tmp.xml", dir / "nowhere", "7"));
    // As a path this key would lead to feeds/../tmp.xml, which is the download itself; the last
    // check shows that it was left intact.
    EXPECT_FALSE(CopyIntoCacheFile(dir / "tmp.xml", dir.path(), "../tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "feeds" / "7.xml"));
    EXPECT_EQ(ReadWholeFile(dir / "tmp.xml"), "<rss/>");
}

TEST_F(SubscriptionCacheFiles, DeletingRemovesAReadOnlyCacheFileToo) {
    const std::filesystem::path cache = dir.path() / "feeds" / "3.xml";
    ASSERT_TRUE(WriteWholeFile(cache, "<rss/>"));
    // Takes away the write permission, which on some platforms is enough to make a plain removal
    // fail.
    std::filesystem::permissions(cache, std::filesystem::perms::owner_read);
    EXPECT_TRUE(DeleteCacheFile(dir.path(), "3"));
    EXPECT_FALSE(std::filesystem::exists(cache));
    // A cache file that is already gone counts as success, so deleting can be repeated.
    EXPECT_TRUE(DeleteCacheFile(dir.path(), "3")) << "nothing left to delete";
}

TEST_F(SubscriptionCacheFiles, DeletingTouchesNothingForATextThatIsNoFeedKey) {
    // The subscription file lies one level above the cache files, exactly where "../feeds" plus
    // ".xml" would point.
    ASSERT_TRUE(WriteWholeFile(dir / "feeds.xml", "<favoris/>"));
    EXPECT_FALSE(DeleteCacheFile(dir.path(), "../feeds"));
    EXPECT_TRUE(std::filesystem::exists(dir / "feeds.xml"));
}

} // namespace
} // namespace tamsik
