#include "subscriptions/core/HttpAnswerHead.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct HeadRow {
    const char* name;
    std::string text;
    // Nothing: the text is no head of HTTP/1.x.
    std::optional<int> status;
    Fields fields{};
};

void PrintTo(const HeadRow& row, std::ostream* out) {
    *out << row.name;
}

class AHead : public ::testing::TestWithParam<HeadRow> {};

TEST_P(AHead, GivesItsStatusAndFieldsAsSent) {
    const std::optional<HttpAnswerHead> head = ParseHttpAnswerHead(GetParam().text);
    ASSERT_EQ(head.has_value(), GetParam().status.has_value());
    if (head) {
        EXPECT_EQ(head->status, *GetParam().status);
        EXPECT_EQ(head->fields, GetParam().fields);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heads, AHead,
    ::testing::Values(HeadRow{"a status line alone", "HTTP/1.1 200 OK\r\n\r\n", 200},
                      HeadRow{"HTTP/1.0 without a reason", "HTTP/1.0 404\r\n\r\n", 404},
                      HeadRow{"fields trimmed, names as sent",
                              "HTTP/1.1 200 OK\r\nETag:  \"v2\" \r\nX-Vide:\r\n\r\n", 200,
                              Fields{{"ETag", "\"v2\""}, {"X-Vide", ""}}},
                      HeadRow{"a line that starts with a blank continues the field",
                              "HTTP/1.1 200 OK\r\nX-Long: un\r\n \t deux\r\nX-Court: trois\r\n\r\n", 200,
                              Fields{{"X-Long", "un deux"}, {"X-Court", "trois"}}},
                      HeadRow{"a line without a colon is skipped",
                              "HTTP/1.1 200 OK\nbizarre\nX-Suite: oui\n\n", 200, Fields{{"X-Suite", "oui"}}},
                      HeadRow{"HTTP/2 is no HTTP/1.x", "HTTP/2 200\r\n\r\n", std::nullopt},
                      HeadRow{"a status of two digits", "HTTP/1.1 20 OK\r\n\r\n", std::nullopt},
                      HeadRow{"a status that starts with 0", "HTTP/1.1 021 OK\r\n\r\n", std::nullopt},
                      HeadRow{"a status of four digits", "HTTP/1.1 2000 OK\r\n\r\n", std::nullopt},
                      HeadRow{"another protocol", "ICY 200 OK\r\n\r\n", std::nullopt},
                      HeadRow{"nothing", "", std::nullopt}));

TEST(AHeadsFields, AreFoundInAnyCaseAndEveryValueOfARepeatedOneIsKept) {
    const std::optional<HttpAnswerHead> head =
        ParseHttpAnswerHead("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"a\"\r\n"
                            "Content-Type: text/plain\r\nwww-authenticate: Basic realm=\"a\"\r\n\r\n");
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->field("content-type"), "text/plain");
    EXPECT_EQ(head->field("WWW-AUTHENTICATE"), "Digest realm=\"a\"");
    EXPECT_EQ(head->values("WWW-Authenticate"),
              (std::vector<std::string>{"Digest realm=\"a\"", "Basic realm=\"a\""}));
    EXPECT_EQ(head->field("Location"), std::nullopt);
    EXPECT_TRUE(head->values("Location").empty());
}

} // namespace
} // namespace tamsik
