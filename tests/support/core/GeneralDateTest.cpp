/*
 * Checks that FormatGeneralDate and ParseGeneralDate agree on one written form of a date, and
 * which other texts the parser takes. The first table is run in both directions, so each of its
 * texts must be exactly what the formatter writes. The second is run through the parser alone, as
 * it holds looser spellings and texts to refuse. Both tables share CaseName for the test names,
 * and each case type has its own PrintTo for failure messages.
 */
#include "support/core/GeneralDate.h"

#include <array>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/core/PrintLocalDateTime.h"

namespace tamsik {

namespace {

// `date` and `text` are each the expected result for the other, so a text that the parser accepts
// but the formatter would not write belongs in ReadCase instead.
struct GeneralFormCase {
    const char* name;
    LocalDateTime date;
    std::string_view text;
};

void PrintTo(const GeneralFormCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class GeneralForm : public ::testing::TestWithParam<GeneralFormCase> {};

// A template because both tables use it. GoogleTest needs the names to be unique within a table
// and free of blanks and punctuation.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

TEST_P(GeneralForm, WritesTheFrenchDayMonthYearAndTwentyFourHourTime) {
    EXPECT_EQ(FormatGeneralDate(GetParam().date), GetParam().text);
}

TEST_P(GeneralForm, ReadsItsOwnTextBackToTheSameDate) {
    EXPECT_EQ(ParseGeneralDate(GetParam().text), GetParam().date);
}

// The time is left out only at exactly 00:00:00; one second later it is written in full. Day and
// month are padded to two digits and the year to four, so year 999 becomes "0999".
constexpr std::array kGeneralForms = {
    GeneralFormCase{"TimeOfDay", {2002, 9, 7, 2, 0, 1}, "07/09/2002 02:00:01"},
    GeneralFormCase{"ExactMidnightIsTheDateAlone", {2002, 9, 7, 0, 0, 0}, "07/09/2002"},
    GeneralFormCase{"OneSecondAfterMidnight", {2002, 9, 7, 0, 0, 1}, "07/09/2002 00:00:01"},
    GeneralFormCase{"Noon", {2002, 9, 7, 12, 0, 0}, "07/09/2002 12:00:00"},
    GeneralFormCase{"LastSecondOfTheYear", {1999, 12, 31, 23, 59, 59}, "31/12/1999 23:59:59"},
    GeneralFormCase{"YearBeforeOneThousand", {999, 1, 2, 3, 4, 5}, "02/01/0999 03:04:05"},
};
INSTANTIATE_TEST_SUITE_P(Dates, GeneralForm, ::testing::ValuesIn(kGeneralForms), CaseName<GeneralFormCase>);

struct ReadCase {
    const char* name;
    std::string_view text;
    // nullopt means that the parser must refuse the text.
    std::optional<LocalDateTime> date;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ReadingGeneralDates : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingGeneralDates, AcceptsOlderShapesAndRefusesWhatIsNoRealDate) {
    EXPECT_EQ(ParseGeneralDate(GetParam().text), GetParam().date);
}

// Leap years follow the Gregorian rule: 2000 divides by 400 and has a 29 February, 1900 divides by
// 100 only and has none. A midnight written out is read as the same date as the date alone,
// although the formatter never writes it. A time needs its seconds, so "02:00" is refused.
constexpr std::array kReadCases = {
    ReadCase{"OneDigitDayMonthAndHour", "7/9/2002 2:00:01", LocalDateTime{2002, 9, 7, 2, 0, 1}},
    ReadCase{"MidnightWrittenOut", "07/09/2002 00:00:00", LocalDateTime{2002, 9, 7, 0, 0, 0}},
    ReadCase{"SurroundingBlanks", " 07/09/2002 02:00:01\n", LocalDateTime{2002, 9, 7, 2, 0, 1}},
    ReadCase{"LeapDay", "29/02/2004", LocalDateTime{2004, 2, 29, 0, 0, 0}},
    ReadCase{"LeapDayOfACenturyDivisibleBy400", "29/02/2000", LocalDateTime{2000, 2, 29, 0, 0, 0}},
    ReadCase{"Empty", "", std::nullopt},
    ReadCase{"FreeText", "hier", std::nullopt},
    ReadCase{"IsoText", "2002-09-07T10:00:00", std::nullopt},
    ReadCase{"DashesInsteadOfSlashes", "07-09-2002", std::nullopt},
    ReadCase{"TwoDigitYear", "07/09/02", std::nullopt},
    ReadCase{"ThreeDigitDay", "007/09/2002", std::nullopt},
    ReadCase{"NoSeconds", "07/09/2002 02:00", std::nullopt},
    ReadCase{"NoBlankBeforeTime", "07/09/200202:00:01", std::nullopt},
    ReadCase{"TextAfterTime", "07/09/2002 02:00:01 UTC", std::nullopt},
    ReadCase{"ThirtyFirstOfApril", "31/04/2002", std::nullopt},
    ReadCase{"TwentyNinthOfFebruaryInACommonYear", "29/02/2002", std::nullopt},
    ReadCase{"TwentyNinthOfFebruaryInACenturyYear", "29/02/1900", std::nullopt},
    ReadCase{"DayZero", "00/09/2002", std::nullopt},
    ReadCase{"MonthThirteen", "07/13/2002", std::nullopt},
    ReadCase{"YearZero", "07/09/0000", std::nullopt},
    ReadCase{"Hour24", "07/09/2002 24:00:00", std::nullopt},
    ReadCase{"Minute60", "07/09/2002 10:60:00", std::nullopt},
    ReadCase{"Second60", "07/09/2002 10:00:60", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Texts, ReadingGeneralDates, ::testing::ValuesIn(kReadCases), CaseName<ReadCase>);

} // namespace
} // namespace tamsik
