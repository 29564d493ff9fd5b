/*
 * Feeds typed addresses to ParseApiRoot and compares the optional root it gives with the one in
 * each table row. The two printers serve GoogleTest's messages, for roots and for rows. A separate
 * test parses three addresses and asks each root whether credentials would travel unencrypted.
 */
#include "sync/core/ApiRoot.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tamsik {

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup,
// in the namespace of ApiRoot itself.
void PrintTo(const ApiRoot& root, std::ostream* out) {
    *out << "{" << root.address << ", " << root.host << (root.plainText ? ", plain" : "")
         << (root.loopback ? ", loopback" : "") << "}";
}

namespace {

struct RootRow {
    const char* typed;
    std::optional<ApiRoot> root;
};

void PrintTo(const RootRow& row, std::ostream* out) {
    *out << '"' << row.typed << '"';
}

class ATypedApiAddress : public ::testing::TestWithParam<RootRow> {};

TEST_P(ATypedApiAddress, IsMadeWholeWithHttpsByDefaultAndSaysWhetherCredentialsLeaveTheMachineInTheClear) {
    EXPECT_EQ(ParseApiRoot(GetParam().typed), GetParam().root);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ATypedApiAddress,
    ::testing::Values(
        RootRow{"rss.example.org/api/greader.php",
                ApiRoot{"https://rss.example.org/api/greader.php", "rss.example.org", false, false}},
        RootRow{"  https://rss.example.org/api/greader.php/  ",
                ApiRoot{"https://rss.example.org/api/greader.php", "rss.example.org", false, false}},
        RootRow{"HTTPS://RSS.Example.org:8443/api/greader.php",
                ApiRoot{"https://RSS.Example.org:8443/api/greader.php", "rss.example.org", false, false}},
        RootRow{"http://rss.example.org/api/greader.php",
                ApiRoot{"http://rss.example.org/api/greader.php", "rss.example.org", true, false}},
        RootRow{"http://127.0.0.1:8080/api/greader.php",
                ApiRoot{"http://127.0.0.1:8080/api/greader.php", "127.0.0.1", true, true}},
        RootRow{"http://localhost/api/greader.php",
                ApiRoot{"http://localhost/api/greader.php", "localhost", true, true}},
        RootRow{"http://[::1]:8080/api", ApiRoot{"http://[::1]:8080/api", "[::1]", true, true}},
        RootRow{"http://127.example.org/api",
                ApiRoot{"http://127.example.org/api", "127.example.org", true, false}},
        RootRow{"https://user@rss.example.org/api",
                ApiRoot{"https://user@rss.example.org/api", "rss.example.org", false, false}},
        RootRow{"ftp://rss.example.org/api", std::nullopt}, RootRow{"", std::nullopt},
        RootRow{"   ", std::nullopt}, RootRow{"https:///api/greader.php", std::nullopt},
        RootRow{"https://", std::nullopt}));

TEST(AnApiRoot, WarnsOnlyOfPlainHttpBeyondThisMachine) {
    EXPECT_TRUE(ParseApiRoot("http://rss.example.org/api")->sendsCredentialsInTheClear());
    EXPECT_FALSE(ParseApiRoot("http://127.0.0.1/api")->sendsCredentialsInTheClear());
    EXPECT_FALSE(ParseApiRoot("rss.example.org/api")->sendsCredentialsInTheClear());
}

} // namespace
} // namespace tamsik
