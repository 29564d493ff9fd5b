/*
 * Checks the French byline built from an item's author and its raw publication date. Each row
 * pairs the two texts with the line wanted, or with nullopt when there must be none, and a single
 * parameterised test compares them under a fixed time zone.
 */
#include "reading/core/AuthorLine.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/core/ScopedTimeZone.h"

namespace tamsik {
namespace {

struct AuthorLineRow {
    const char* author;
    const char* pubDate;
    std::optional<std::string> line;
};

void PrintTo(const AuthorLineRow& row, std::ostream* out) {
    *out << '"' << row.author << "\", \"" << row.pubDate << '"';
}

class TheAuthorLine : public ::testing::TestWithParam<AuthorLineRow> {};

TEST_P(TheAuthorLine, NamesTheAuthorAndTheDateOnlyWhenTheDateReads) {
    // The expected texts hold clock times, so the zone must be set before AuthorLine runs and stay
    // set until the comparison is done.
    const test::ScopedTimeZone utc("UTC");
    EXPECT_EQ(AuthorLine(GetParam().author, GetParam().pubDate), GetParam().line);
}

// A time of 00:00:00 is left out, so midnight on 7 September gives "07/09/2002" alone, while
// 10:00:00 is written after the day.
INSTANTIATE_TEST_SUITE_P(
    Items, TheAuthorLine,
    ::testing::Values(AuthorLineRow{"Ana", "Sat, 07 Sep 2002 10:00:00 GMT", "Par Ana le 07/09/2002 10:00:00"},
                      AuthorLineRow{"Ana", "Sat, 07 Sep 2002 00:00:00 GMT", "Par Ana le 07/09/2002"},
                      AuthorLineRow{"Ana", "2002-09-07T10:00:00Z", "Par Ana le 07/09/2002 10:00:00"},
                      // A date that does not read, or none at all, leaves the author alone.
                      AuthorLineRow{"Ana", "demain matin", "Par Ana"}, AuthorLineRow{"Ana", "TBA", "Par Ana"},
                      AuthorLineRow{"ana@ex.example (Ana)", "", "Par ana@ex.example (Ana)"},
                      // Without an author there is no line, whatever the date.
                      AuthorLineRow{"", "Sat, 07 Sep 2002 10:00:00 GMT", std::nullopt},
                      AuthorLineRow{"", "demain", std::nullopt}, AuthorLineRow{"", "", std::nullopt}));

} // namespace
} // namespace tamsik
