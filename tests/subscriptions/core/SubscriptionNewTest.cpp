/*
 * Checks the node built for a newly added subscription from its channel's data, the current time
 * and a cipher key prefix. The first test covers the defaults and the case where credentials are
 * left out, the second the stored form of the password. The password is enciphered under the
 * prefix joined to the subscription's own key, so both are needed to read it back.
 */
#include "subscriptions/core/SubscriptionNew.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscriptions/core/SubscriptionPassword.h"
#include "support/core/clsDES.h"

namespace tamsik {
namespace {

// Day, month, minute and second are single digits, so the expected text "05/03/2024 14:07:09" also
// proves the zero padding and that the day comes first.
constexpr LocalDateTime kNow{2024, 3, 5, 14, 7, 9};

struct NewSubscriptionCase {
    const char* what;
    std::string channelTtl;
    std::string username;
    std::string password;
    std::string ttl;
    bool credentials;
};

TEST(SubscriptionNew, TakesTheChannelIntervalOrSixtyAndCredentialsOnlyWhenBothAreGiven) {
    const std::vector<NewSubscriptionCase> cases = {
        {"a channel with ttl 30", "30", "", "", "30", false},
        {"a channel without ttl", "", "", "", "60", false},
        {"after a login", "", "marie", "secret", "60", true},
        {"a user name alone", "", "marie", "", "60", false},
        {"a password alone", "", "", "secret", "60", false},
    };
    for (const NewSubscriptionCase& c : cases) {
        clsDES DESCrypt;
        const SubscriptionNode node = NewSubscriptionNode(
            {"4", "Le canal", "http://a.example/rss", c.channelTtl, c.username, c.password}, kNow, DESCrypt,
            "##K8-Tr61");
        EXPECT_FALSE(node.isFolder()) << c.what;
        EXPECT_EQ(node.key, "4") << c.what;
        EXPECT_EQ(node.name, "Le canal") << c.what;
        EXPECT_EQ(node.settings.url, "http://a.example/rss") << c.what;
        EXPECT_EQ(node.settings.ttl, c.ttl) << c.what;
        EXPECT_EQ(node.settings.cache, "-7") << c.what;
        EXPECT_EQ(node.settings.lastupdate, "05/03/2024 14:07:09") << c.what;
        EXPECT_EQ(node.settings.credentials.has_value(), c.credentials) << c.what;
    }
}

TEST(SubscriptionNew, EnciphersThePasswordUnderThePrefixAndItsKey) {
    clsDES DESCrypt;
    const SubscriptionNode node = NewSubscriptionNode(
        {"12", "T", "http://a.example/", "", "marie", "mot de passe"}, kNow, DESCrypt, "##K8-Tr61");
    // Stops the test here if there are no credentials, since the next lines dereference them.
    ASSERT_TRUE(node.settings.credentials.has_value());
    EXPECT_EQ(node.settings.credentials->username, "marie");
    const std::string& stored = node.settings.credentials->password;
    EXPECT_NE(stored, "mot de passe");
    // A second cipher object does the reading, so the result cannot rest on state left in the one
    // that enciphered.
    clsDES another;
    // The whole cipher key is the prefix followed directly by the subscription's key 12.
    // DecipherPassword takes the two apart and must arrive at the same text.
    EXPECT_EQ(another.DecryptString(stored, "##K8-Tr6112", true), "mot de passe");
    EXPECT_EQ(DecipherPassword(another, "##K8-Tr61", "12", stored), "mot de passe");
    EXPECT_NE(DecipherPassword(another, "other-key", "12", stored), "mot de passe");
}

} // namespace
} // namespace tamsik
