/*
 * Checks two parsers of plain-text server answers, each against its own table of answers and
 * expected tokens. ParseClientLoginAuth picks one field out of several lines, while
 * ParseWriteToken takes the whole answer as the token. Both give an empty optional for an answer
 * without a usable token.
 */
#include "sync/core/ClientLoginAnswer.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct AnswerRow {
    const char* answer;
    std::optional<std::string> token;
};

// PrintToString quotes the text and escapes its line ends, so "\r\n" stays visible in a failure
// message.
void PrintTo(const AnswerRow& row, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(row.answer));
}

class AClientLoginAnswer : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(AClientLoginAnswer, GivesItsAuthTokenOrNothing) {
    EXPECT_EQ(ParseClientLoginAuth(GetParam().answer), GetParam().token);
}

// The first Auth line wins over a second. A value that is empty, begins with a space or holds
// markup gives nothing, and the "\r" of a "\r\n" line end is not part of the token.
INSTANTIATE_TEST_SUITE_P(
    Answers, AClientLoginAnswer,
    ::testing::Values(
        // FreshRSS's own answer.
        AnswerRow{"SID=tamsik/d968258\nLSID=null\nAuth=tamsik/d968258\n", "tamsik/d968258"},
        AnswerRow{"SID=a\r\nLSID=b\r\nAuth=DQAAAIkA-x_y\r\n", "DQAAAIkA-x_y"},
        AnswerRow{"Auth=t0k3n", "t0k3n"}, AnswerRow{"Auth=first\nAuth=second\n", "first"},
        // Names are compared exactly: "auth=" and "XAuth=" are other fields.
        AnswerRow{"SID=a\nauth=lower\n", std::nullopt}, AnswerRow{"XAuth=other\n", std::nullopt},
        AnswerRow{"SID=a\nLSID=b\n", std::nullopt}, AnswerRow{"Auth=\n", std::nullopt},
        AnswerRow{"Auth= spaced\n", std::nullopt}, AnswerRow{"", std::nullopt},
        AnswerRow{"<html><body>Auth=</body></html>", std::nullopt},
        AnswerRow{"<html>\nAuth=<b>x</b>\n</html>", std::nullopt}));

struct TokenRow {
    const char* answer;
    std::optional<std::string> token;
};

void PrintTo(const TokenRow& row, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(row.answer));
}

class AWriteTokenAnswer : public ::testing::TestWithParam<TokenRow> {};

TEST_P(AWriteTokenAnswer, IsTheTokenAloneOrNothing) {
    EXPECT_EQ(ParseWriteToken(GetParam().answer), GetParam().token);
}

// One line end may follow the token, but none may stand inside it. "Unauthorized !" is refused
// too: taken as a token, an error text would pass for a success.
INSTANTIATE_TEST_SUITE_P(Answers, AWriteTokenAnswer,
                         ::testing::Values(TokenRow{"d968258ZZZZZZZZZZZZZZZZZ", "d968258ZZZZZZZZZZZZZZZZZ"},
                                           TokenRow{"d968258ZZZ\n", "d968258ZZZ"},
                                           TokenRow{"d968258ZZZ\r\n", "d968258ZZZ"},
                                           TokenRow{"", std::nullopt}, TokenRow{"\n", std::nullopt},
                                           TokenRow{"two\nlines", std::nullopt},
                                           TokenRow{"Unauthorized !", std::nullopt},
                                           TokenRow{"<html></html>", std::nullopt}));

} // namespace
} // namespace tamsik
