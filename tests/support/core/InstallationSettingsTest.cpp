/*
 * Checks how configuration text becomes an InstallationSettings and where that text is looked for.
 * The parsing tests pass strings straight to ParseInstallationSettings and compare fields with
 * literals or with a default-constructed object, which carries the built-in values. The last two
 * tests go through files: one holds the installed tamsik.conf to those built-in values, the other
 * fills a temporary tree step by step and watches which file LoadInstallationSettings uses.
 */
#include "support/core/InstallationSettings.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

// A later line replaces an earlier one, so "first" followed by "last" gives "last". A # inside a
// value is kept, as in "ab#cd", while the blanks and the carriage return around the value are
// dropped.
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

TEST(InstallationSettings, ReadTheMakersHostAndKeepTheBuiltInOneWhenTheLineIsEmpty) {
    struct Row {
        const char* text;
        const char* host;
    };
    const Row rows[] = {
        {"", "orvek.example.com"},
        {"#makerHost=commented.test\n", "orvek.example.com"},
        {"makerHost=\n", "orvek.example.com"},
        {"makerHost =  www.maker.test \r\n", "www.maker.test"},
        {"makerHost=127.0.0.1:8080", "127.0.0.1:8080"},
        {"passwordKeyPrefix=p\nmakerHost=a.test\nmakerHost=b.test\n", "b.test"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParseInstallationSettings(row.text).makerHost, row.host) << row.text;
    }
}

TEST(InstallationSettings, ReadEachSearchHostUnderItsOwnKeyAndLeaveTheOthersBuiltIn) {
    using Host = std::string InstallationSettings::*;
    struct Row {
        const char* key;
        // A pointer to the member lets the loops below read the same field from both the parsed
        // and the built-in settings.
        Host host;
    };
    const Row rows[] = {
        {"feedsterHost", &InstallationSettings::feedsterHost},
        {"dayPopHost", &InstallationSettings::dayPopHost},
        {"webDirectory1Host", &InstallationSettings::webDirectory1Host},
        {"webDirectory2Host", &InstallationSettings::webDirectory2Host},
        {"webDirectory3Host", &InstallationSettings::webDirectory3Host},
    };
    const InstallationSettings builtIn;
    for (const Row& row : rows) {
        const std::string key = row.key;
        const InstallationSettings read = ParseInstallationSettings(" " + key + " = 127.0.0.1:8080 \r\n");
        // Each of the five keys is checked against all five fields, so a key stored in the wrong
        // field fails twice: its own field keeps the built-in value and the other one changes.
        for (const Row& other : rows) {
            EXPECT_EQ(read.*other.host, other.host == row.host ? "127.0.0.1:8080" : builtIn.*other.host)
                << key << " read, " << other.key << " checked";
        }
        EXPECT_EQ(ParseInstallationSettings(key + "=\n").*row.host, builtIn.*row.host) << key;
        EXPECT_EQ(ParseInstallationSettings("#" + key + "=commented.test\n").*row.host, builtIn.*row.host)
            << key;
        EXPECT_EQ(read.makerHost, builtIn.makerHost) << key;
    }
}

TEST(InstallationSettings, TheInstalledFileHoldsTheBuiltInValues) {
    const std::optional<std::string> text =
        ReadWholeFile(std::filesystem::path(TAMSIK_TEST_FIXTURES) / ".." / "resources" / "tamsik.conf");
    ASSERT_TRUE(text.has_value());
    const InstallationSettings installed = ParseInstallationSettings(*text);
    const InstallationSettings builtIn;
    // A new setting needs its own line here, or its installed value goes unchecked.
    EXPECT_EQ(installed.passwordKeyPrefix, builtIn.passwordKeyPrefix);
    EXPECT_EQ(installed.makerHost, builtIn.makerHost);
    EXPECT_EQ(installed.feedsterHost, builtIn.feedsterHost);
    EXPECT_EQ(installed.dayPopHost, builtIn.dayPopHost);
    EXPECT_EQ(installed.webDirectory1Host, builtIn.webDirectory1Host);
    EXPECT_EQ(installed.webDirectory2Host, builtIn.webDirectory2Host);
    EXPECT_EQ(installed.webDirectory3Host, builtIn.webDirectory3Host);
}

TEST(InstallationSettings, AreFoundBesideTheProgramOrInItsShareDirectory) {
    test::TemporaryDirectory root;
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "share" / "tamsik");
    // The tree holds no tamsik.conf yet, so the built-in value comes back.
    EXPECT_EQ(LoadInstallationSettings(root / "bin").passwordKeyPrefix, "##K8-Tr61");

    ASSERT_TRUE(WriteWholeFile(root.path() / "share" / "tamsik" / "tamsik.conf", "passwordKeyPrefix=shared"));
    EXPECT_EQ(LoadInstallationSettings(root / "bin").passwordKeyPrefix, "shared");

    // The shared file is still there, which shows that the one beside the program wins. Written
    // before the shared one, it would hide whether the share directory is searched at all.
    ASSERT_TRUE(WriteWholeFile(root.path() / "bin" / "tamsik.conf", "passwordKeyPrefix=beside"));
    EXPECT_EQ(LoadInstallationSettings(root / "bin").passwordKeyPrefix, "beside");
}

} // namespace
} // namespace tamsik
