/*
 * Runs UserNameFromEntry over pairs of comment field and login: the text before the first comma
 * counts, stripped of blanks and tabs at both ends, and the login takes its place when nothing is
 * left.
 */
#include "support/core/UserName.h"

#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct EntryCase {
    const char* gecos;
    const char* login;
    const char* expected;
};

TEST(UserName, IsTheFirstFieldOfTheCommentWithoutBlanksElseTheLogin) {
    const std::vector<EntryCase> cases = {
        {"Zo\xC3\xA9 Dupont", "zoe", "Zo\xC3\xA9 Dupont"},
        {"Zo\xC3\xA9 Dupont,Bureau 12,01 23 45 67 89,,", "zoe", "Zo\xC3\xA9 Dupont"},
        {"  Zo\xC3\xA9 Dupont\t,Bureau 12", "zoe", "Zo\xC3\xA9 Dupont"},
        {"", "zoe", "zoe"},
        {",Bureau 12", "zoe", "zoe"},
        {"  ,Bureau 12", "zoe", "zoe"},
        {"", "", ""},
    };
    for (const EntryCase& c : cases) {
        EXPECT_EQ(UserNameFromEntry(c.gecos, c.login), c.expected) << '"' << c.gecos << "\" " << c.login;
    }
}

} // namespace
} // namespace tamsik
