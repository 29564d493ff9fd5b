#include "support/core/InstallationSettings.h"

#include <gtest/gtest.h>

#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

TEST(InstallationSettings, ReadsThePasswordKeyPrefixAndSkipsEverythingElse) {
    struct Row {
        const char* text;
        const char* prefix;
    };
    const Row rows[] = {
        {"", "##K8-Tr61"},
        {"# passwordKeyPrefix=commented\n", "##K8-Tr61"},
        {"passwordKeyPrefix=##K8-Tr61\n", "##K8-Tr61"},
        {"other=1\r\n  passwordKeyPrefix = ab#cd  \r\nnoequals\n", "ab#cd"},
        {"passwordKeyPrefix=first\npasswordKeyPrefix=last", "last"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParseInstallationSettings(row.text).passwordKeyPrefix, row.prefix) << row.text;
    }
}

TEST(InstallationSettings, AreFoundBesideTheProgramOrInItsShareDirectory) {
    test::TemporaryDirectory root;
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "share" / "tamsik");
    EXPECT_EQ(LoadInstallationSettings(root / "bin").passwordKeyPrefix, "##K8-Tr61");

    ASSERT_TRUE(WriteWholeFile(root.path() / "share" / "tamsik" / "tamsik.conf", "passwordKeyPrefix=shared"));
    EXPECT_EQ(LoadInstallationSettings(root / "bin").passwordKeyPrefix, "shared");

    ASSERT_TRUE(WriteWholeFile(root.path() / "bin" / "tamsik.conf", "passwordKeyPrefix=beside"));
    EXPECT_EQ(LoadInstallationSettings(root / "bin").passwordKeyPrefix, "beside");
}

} // namespace
} // namespace tamsik
