/*
 * Exercises the files kept for a site's picture: the picture itself, as feeds/<key>.ico or
 * feeds/<key>.png, and a record of the last attempt in feeds/<key>.picture.xml. Each test works in
 * its own temporary directory, writes through the functions under test or plants files by hand,
 * then looks at what can be read back and what is left on disk.
 */
#include "subscriptions/core/SitePictureFiles.h"

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

class SitePictureFilesTest : public ::testing::Test {
protected:
    // The tests plant files straight into "feeds", so the directory has to be there before each
    // body runs.
    void SetUp() override { std::filesystem::create_directory(m_dir / "feeds"); }
    const std::filesystem::path& dir() const { return m_dir.path(); }

    test::TemporaryDirectory m_dir;
};

TEST_F(SitePictureFilesTest, ARecordReadsBackAsItWasWritten) {
    // The values are chosen to expose losses: the moment is 3 seconds past a full minute, and the
    // address holds an ampersand and quotes, which an XML attribute must escape.
    const SitePictureRecord record{std::chrono::sys_seconds(std::chrono::seconds(1'800'000'123)),
                                   "http://site.example/i.ico?a=1&b=\"2\"", "\"v1\"",
                                   "Sat, 02 Jan 2027 07:00:00 GMT"};
    ASSERT_TRUE(WriteSitePictureRecord(dir(), "12", record));
    EXPECT_EQ(ReadSitePictureRecord(dir(), "12"), record);
    EXPECT_FALSE(ReadSitePictureRecord(dir(), "13"));
}

TEST_F(SitePictureFilesTest, AnUnreadableRecordIsNoRecord) {
    // In turn: an empty file, no attempt time, a time with trailing letters, another root element,
    // and a tag that is not closed.
    for (const char* text : {"", "<sitepicture/>", "<sitepicture attempted=\"12x\"/>",
                             "<autre attempted=\"1\"/>", "<sitepicture attempted=\"1\""}) {
        ASSERT_TRUE(WriteWholeFile(dir() / "feeds" / "3.picture.xml", text));
        EXPECT_FALSE(ReadSitePictureRecord(dir(), "3")) << text;
    }
}

TEST_F(SitePictureFilesTest, APictureReplacesTheOneOfTheOtherForm) {
    ASSERT_TRUE(WriteSitePicture(dir(), "4", SitePictureFormat::Ico, "ico"));
    EXPECT_EQ(StoredSitePicture(dir(), "4"), dir() / "feeds" / "4.ico");
    // Same key, other format: once the .png is written the .ico has to go, so that a key has one
    // picture.
    ASSERT_TRUE(WriteSitePicture(dir(), "4", SitePictureFormat::Png, "png"));
    EXPECT_EQ(StoredSitePicture(dir(), "4"), dir() / "feeds" / "4.png");
    EXPECT_FALSE(std::filesystem::exists(dir() / "feeds" / "4.ico"));
    EXPECT_EQ(ReadWholeFile(dir() / "feeds" / "4.png"), "png");
}

TEST_F(SitePictureFilesTest, DeletingTakesThePictureAndTheRecordButNotTheCacheFile) {
    ASSERT_TRUE(WriteWholeFile(dir() / "feeds" / "5.xml", "<rss/>"));
    ASSERT_TRUE(WriteWholeFile(dir() / "feeds" / "5.ico", "i"));
    ASSERT_TRUE(WriteWholeFile(dir() / "feeds" / "5.png", "p"));
    ASSERT_TRUE(WriteSitePictureRecord(dir(), "5", {}));
    EXPECT_TRUE(DeleteSitePicture(dir(), "5"));
    EXPECT_FALSE(StoredSitePicture(dir(), "5"));
    EXPECT_FALSE(ReadSitePictureRecord(dir(), "5"));
    EXPECT_TRUE(std::filesystem::exists(dir() / "feeds" / "5.xml"));
}

TEST_F(SitePictureFilesTest, TextsThatAreNoKeysNameNoFile) {
    // Taken as a path, feeds/../outside.ico would be this very file, so its unchanged content
    // shows that the key was refused before any file was touched.
    ASSERT_TRUE(WriteWholeFile(dir() / "outside.ico", "i"));
    EXPECT_FALSE(WriteSitePicture(dir(), "../outside", SitePictureFormat::Ico, "x"));
    EXPECT_FALSE(DeleteSitePicture(dir(), "../outside"));
    EXPECT_FALSE(StoredSitePicture(dir(), "../outside"));
    EXPECT_EQ(ReadWholeFile(dir() / "outside.ico"), "i");
}

} // namespace
} // namespace tamsik
