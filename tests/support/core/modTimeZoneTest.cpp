/*
 * Checks how feed date texts become Paris local times, and how the time zone helpers beside the
 * parser behave. Tables of FeedDateCase rows go through one parametrised test, which hands each
 * text to ParseFeedDate and compares the result with the expected local time, or with no date at
 * all. Rows are grouped by topic, and each group is registered as its own suite, so a new form
 * needs a new row rather than a new test. The tests at the end call LocalUTCOffset, UTCToLocal and
 * LocalNow directly, and sort parsed dates. All of them rest on a fixture that holds the time zone
 * for the length of a test.
 */
#include "support/core/modTimeZone.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/core/PrintLocalDateTime.h"
#include "support/core/ScopedTimeZone.h"

namespace tamsik {

namespace modTimeZone {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

// Every test here runs on the Paris clock, UTC+1 in winter and UTC+2 in summer (from the last
// Sunday of March to the last Sunday of October), whatever the machine's own zone.
class ParisClock : public ::testing::Test {
private:
    // GoogleTest builds a new fixture object for each test, so the zone is set before the test
    // body starts and let go after it ends. As a member it also reaches every test class derived
    // from this one. The tables below are constants and hold finished local times, so they don't
    // depend on when this object is created.
    test::ScopedTimeZone m_zone{"Europe/Paris"};
};

// One row: a text and the result it must give. The members are filled by position, so their order
// matters to every table below. Each has to stay usable in a constant expression, because the
// tables are constexpr; a std::string member, for example, could not hold the longer texts there.
struct FeedDateCase {
    // Becomes the last part of the test's name, so it must be unique within its table and made of
    // ASCII letters and digits. GoogleTest stops at registration on a duplicate or an invalid
    // name.
    const char* name;
    // Views a string literal, which lives as long as the program, so copying a row is cheap and
    // never leaves the view dangling.
    std::string_view text;
    // An empty value means that the text must be refused, not that the result is left unchecked.
    std::optional<LocalDateTime> local; // as shown in Paris
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same namespace as FeedDateCase. Without it, a failing test would describe its parameter as raw
// bytes. The quotes make empty and blank texts visible.
void PrintTo(const FeedDateCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

// Takes the parameter through WithParamInterface, because ParisClock already derives from
// ::testing::Test. Using TestWithParam here would bring in a second Test base and make the class
// ambiguous.
class FeedDates : public ParisClock, public ::testing::WithParamInterface<FeedDateCase> {};

// Runs once for every row of every suite instantiated below, under a fresh Paris clock each time.
TEST_P(FeedDates, GiveTheParisDateAndTimeTheTextStandsFor) {
    const FeedDateCase& c = GetParam();
    // Compares two optionals, so one check covers three failures: a wrong date, a date where none
    // was expected, and no date where one was. For "10:00:00 -0500" on 7 September 2002 the
    // instant is 15:00 UTC, and Paris shows 17:00.
    EXPECT_EQ(ParseFeedDate(c.text), c.local);
}

// Given as the last argument of each instantiation, it yields names such as
// BothForms/FeedDates.GiveTheParisDateAndTimeTheTextStandsFor/IsoZ. Without it the rows would be
// numbered, and inserting one would rename those after it.
std::string CaseName(const ::testing::TestParamInfo<FeedDateCase>& info) {
    return info.param.name;
}

// The two families as feeds write them; September 2002 in Paris is UTC+2.
constexpr std::array kBothForms = {
    FeedDateCase{"RfcGmt", "Sat, 07 Sep 2002 00:00:01 GMT", LocalDateTime{2002, 9, 7, 2, 0, 1}},
    FeedDateCase{"RfcPlusTwoHours", "Sat, 07 Sep 2002 10:00:00 +0200", LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"RfcMinusFiveHours", "Sat, 07 Sep 2002 10:00:00 -0500", LocalDateTime{2002, 9, 7, 17, 0, 0}},
    FeedDateCase{"RfcWithoutZoneIsUtc", "Sat, 07 Sep 2002 10:00:00", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"RfcWithoutDayName", "07 Sep 2002 10:00:00 +0000", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"IsoZ", "2002-09-07T10:00:00Z", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"IsoPlusTwoHours", "2002-09-07T10:00:00+02:00", LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"IsoMinusFiveHours", "2002-09-07T10:00:00-05:00", LocalDateTime{2002, 9, 7, 17, 0, 0}},
};
// The first argument is the suite's prefix and must differ from that of the other FeedDates
// instantiations.
INSTANTIATE_TEST_SUITE_P(BothForms, FeedDates, ::testing::ValuesIn(kBothForms), CaseName);

// The expected values take two steps: subtract the text's offset to get UTC, then add the Paris
// offset for that instant. 10:00 at +05:30 is 04:30 UTC, hence 06:30 in September; 10:00 AKST,
// nine hours behind UTC, is 19:00 UTC, hence 20:00 in December. The two October rows are one
// second apart in UTC, yet the local time goes from 02:59:59 back to 02:00:00.
constexpr std::array kZones = {
    // Offsets with minutes are applied exactly.
    FeedDateCase{"IsoPlusFiveThirty", "2002-09-07T10:00:00+05:30", LocalDateTime{2002, 9, 7, 6, 30, 0}},
    FeedDateCase{"RfcPlusFiveThirty", "Sat, 07 Sep 2002 10:00:00 +0530", LocalDateTime{2002, 9, 7, 6, 30, 0}},
    FeedDateCase{"RfcMinusFourThirty", "Sat, 07 Sep 2002 10:00:00 -0430",
                 LocalDateTime{2002, 9, 7, 16, 30, 0}},
    FeedDateCase{"RfcWithIsoColon", "Sat, 07 Sep 2002 10:00:00 +02:00", LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"IsoWithoutColon", "2002-09-07T10:00:00+0200", LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"IsoHoursOnly", "2002-09-07T10:00:00+02", LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"ZoneMovesTheDate", "2002-09-07T23:30:00-01:00", LocalDateTime{2002, 9, 8, 2, 30, 0}},
    // The local offset is the one at the date itself.
    FeedDateCase{"WinterDateGetsPlusOne", "Sat, 07 Dec 2002 10:00:00 GMT",
                 LocalDateTime{2002, 12, 7, 11, 0, 0}},
    FeedDateCase{"LastSummerSecond", "2002-10-27T00:59:59Z", LocalDateTime{2002, 10, 27, 2, 59, 59}},
    FeedDateCase{"FirstWinterSecond", "2002-10-27T01:00:00Z", LocalDateTime{2002, 10, 27, 2, 0, 0}},
    // Zone names.
    FeedDateCase{"UT", "Sat, 07 Sep 2002 10:00:00 UT", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"LowerCaseGmt", "Sat, 07 Sep 2002 10:00:00 gmt", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"RfcZ", "Sat, 07 Sep 2002 10:00:00 Z", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"EST", "Sat, 07 Sep 2002 10:00:00 EST", LocalDateTime{2002, 9, 7, 17, 0, 0}},
    FeedDateCase{"EDT", "Sat, 07 Sep 2002 10:00:00 EDT", LocalDateTime{2002, 9, 7, 16, 0, 0}},
    FeedDateCase{"CST", "Sat, 07 Sep 2002 10:00:00 CST", LocalDateTime{2002, 9, 7, 18, 0, 0}},
    FeedDateCase{"CDT", "Sat, 07 Sep 2002 10:00:00 CDT", LocalDateTime{2002, 9, 7, 17, 0, 0}},
    FeedDateCase{"MST", "Sat, 07 Sep 2002 10:00:00 MST", LocalDateTime{2002, 9, 7, 19, 0, 0}},
    FeedDateCase{"MDT", "Sat, 07 Sep 2002 10:00:00 MDT", LocalDateTime{2002, 9, 7, 18, 0, 0}},
    FeedDateCase{"PST", "Sat, 07 Sep 2002 10:00:00 PST", LocalDateTime{2002, 9, 7, 20, 0, 0}},
    FeedDateCase{"PDT", "Sat, 07 Sep 2002 10:00:00 PDT", LocalDateTime{2002, 9, 7, 19, 0, 0}},
    FeedDateCase{"LowerCasePst", "Sat, 07 Sep 2002 10:00:00 pst", LocalDateTime{2002, 9, 7, 20, 0, 0}},
    FeedDateCase{"MilitaryAIsUtc", "Sat, 07 Sep 2002 10:00:00 A", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"MilitaryYIsUtc", "Sat, 07 Sep 2002 10:00:00 Y", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"AmbiguousNameIsUtc", "Sat, 07 Sep 2002 10:00:00 IST", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    // The unambiguous names of Europe and North America.
    FeedDateCase{"CET", "Sat, 07 Dec 2002 10:00:00 CET", LocalDateTime{2002, 12, 7, 10, 0, 0}},
    FeedDateCase{"CEST", "Sat, 07 Sep 2002 10:00:00 CEST", LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"MET", "Sat, 07 Dec 2002 10:00:00 MET", LocalDateTime{2002, 12, 7, 10, 0, 0}},
    FeedDateCase{"MEST", "Sat, 07 Sep 2002 10:00:00 MEST", LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"EET", "Sat, 07 Dec 2002 10:00:00 EET", LocalDateTime{2002, 12, 7, 9, 0, 0}},
    FeedDateCase{"EEST", "Sat, 07 Sep 2002 10:00:00 EEST", LocalDateTime{2002, 9, 7, 9, 0, 0}},
    FeedDateCase{"WET", "Sat, 07 Dec 2002 10:00:00 WET", LocalDateTime{2002, 12, 7, 11, 0, 0}},
    FeedDateCase{"WEST", "Sat, 07 Sep 2002 10:00:00 WEST", LocalDateTime{2002, 9, 7, 11, 0, 0}},
    FeedDateCase{"BST", "Sat, 07 Sep 2002 10:00:00 BST", LocalDateTime{2002, 9, 7, 11, 0, 0}},
    FeedDateCase{"AKST", "Sat, 07 Dec 2002 10:00:00 AKST", LocalDateTime{2002, 12, 7, 20, 0, 0}},
    FeedDateCase{"AKDT", "Sat, 07 Sep 2002 10:00:00 AKDT", LocalDateTime{2002, 9, 7, 20, 0, 0}},
    FeedDateCase{"HST", "Sat, 07 Dec 2002 10:00:00 HST", LocalDateTime{2002, 12, 7, 21, 0, 0}},
    FeedDateCase{"NamedZoneAfterIso", "2002-12-07T10:00:00 CET", LocalDateTime{2002, 12, 7, 10, 0, 0}},
    // An offset after the name of UTC, and the tz database's Etc zones, which count the other way.
    FeedDateCase{"GmtPlusHoursAndMinutes", "Sat, 07 Sep 2002 10:00:00 GMT+02:00",
                 LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"GmtPlusFourDigits", "Sat, 07 Sep 2002 10:00:00 GMT+0530",
                 LocalDateTime{2002, 9, 7, 6, 30, 0}},
    FeedDateCase{"UtcMinusHours", "Sat, 07 Sep 2002 10:00:00 UTC-05", LocalDateTime{2002, 9, 7, 17, 0, 0}},
    FeedDateCase{"UtcPlusOneDigit", "2002-09-07T10:00:00 UTC+1", LocalDateTime{2002, 9, 7, 11, 0, 0}},
    FeedDateCase{"EtcGmt", "2002-09-07 10:00:00 Etc/GMT", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"EtcGmtMinusTwoIsEastOfUtc", "2002-09-07 10:00:00 Etc/GMT-2",
                 LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"CommentAfterOffset", "Sat, 07 Sep 2002 10:00:00 +0200 (CEST)",
                 LocalDateTime{2002, 9, 7, 10, 0, 0}},
};
// The sign is read in two ways here: "UTC-05" lies west of UTC, so 10:00 becomes 15:00 UTC, while
// "Etc/GMT-2" lies east of it, so 10:00 becomes 08:00 UTC.
INSTANTIATE_TEST_SUITE_P(Zones, FeedDates, ::testing::ValuesIn(kZones), CaseName);

// Shapes seen in the wild beside the standard ones.
constexpr std::array kShapes = {
    FeedDateCase{"IsoFractionalSeconds", "2002-09-07T10:00:00.25+02:00", LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"FractionIsDropped", "2002-09-07T10:00:00.999Z", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"IsoWithoutSeconds", "2002-09-07T10:00Z", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"IsoWithoutZoneIsUtc", "2002-09-07T10:00:00", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"IsoDateOnlyIsMidnightUtc", "2002-09-07", LocalDateTime{2002, 9, 7, 2, 0, 0}},
    FeedDateCase{"IsoLowerCaseT", "2002-09-07t10:00:00Z", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"IsoBlankInsteadOfT", "2002-09-07 10:00:00+02:00", LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"RfcOneDigitDay", "Sat, 7 Sep 2002 10:00:00 GMT", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"RfcOneDigitDayWithoutZone", "Sat, 7 Sep 2002 10:00:00",
                 LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"RfcDayNameWithoutComma", "Sat 07 Sep 2002 10:00:00 +0000",
                 LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"RfcWithoutSeconds", "Sat, 07 Sep 2002 10:00 GMT", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"RfcWithoutTime", "Sat, 07 Sep 2002", LocalDateTime{2002, 9, 7, 2, 0, 0}},
    FeedDateCase{"RfcFullNames", "Saturday, 07 September 2002 10:00:00 GMT",
                 LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"RfcLowerCaseMonth", "Sat, 07 sep 2002 10:00:00 GMT", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"Rfc850Dashes", "Saturday, 07-Sep-02 10:00:00 GMT", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"TwoDigitYear49", "Sat, 07 Sep 49 10:00:00 GMT", LocalDateTime{2049, 9, 7, 12, 0, 0}},
    FeedDateCase{"TwoDigitYear50", "Sat, 07 Sep 50 10:00:00 GMT", LocalDateTime{1950, 9, 7, 11, 0, 0}},
    FeedDateCase{"ThreeDigitYear", "Sat, 07 Sep 102 10:00:00 GMT", LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"RfcWrappedInNewlines", "\n\t  Sat, 07 Sep 2002 10:00:00 GMT \r\n",
                 LocalDateTime{2002, 9, 7, 12, 0, 0}},
    FeedDateCase{"IsoWrappedInNewlines", "\n    2002-09-07T10:00:00Z\n  ",
                 LocalDateTime{2002, 9, 7, 12, 0, 0}},
};
// Two-digit years turn at 50: 49 gives 2049 and 50 gives 1950, while the three-digit 102 counts
// from 1900 and gives 2002. The 1950 row expects 11:00 because Paris kept UTC+1 that summer. Both
// two-digit rows keep "Sat" although neither date is a Saturday, so the day name must not be
// checked against the date.
INSTANTIATE_TEST_SUITE_P(Shapes, FeedDates, ::testing::ValuesIn(kShapes), CaseName);

// Forms that services, libraries and feeds in other languages write.
constexpr std::array kWildForms = {
    FeedDateCase{"Asctime", "Sun Jan  4 16:29:06 2004", LocalDateTime{2004, 1, 4, 17, 29, 6}},
    FeedDateCase{"AsctimeWithZoneBeforeYear", "Sun Jan 04 16:29:06 PST 2004",
                 LocalDateTime{2004, 1, 5, 1, 29, 6}},
    FeedDateCase{"JavaScriptDateString", "Thu Aug 30 2012 17:26:16 GMT+0200 (CEST)",
                 LocalDateTime{2012, 8, 30, 17, 26, 16}},
    FeedDateCase{"MonthDayCommaYear", "Aug 30, 2012", LocalDateTime{2012, 8, 30, 2, 0, 0}},
    FeedDateCase{"CommaAfterMonth", "13 Feb, 2012", LocalDateTime{2012, 2, 13, 1, 0, 0}},
    FeedDateCase{"CommaAfterMonthWithTime", "Mon, 13 Feb, 2012 08:00:00 GMT",
                 LocalDateTime{2012, 2, 13, 9, 0, 0}},
    FeedDateCase{"W3cYearAndMonth", "2003-12", LocalDateTime{2003, 12, 1, 1, 0, 0}},
    FeedDateCase{"W3cYear", "2003", LocalDateTime{2003, 1, 1, 1, 0, 0}},
    FeedDateCase{"BasicIso", "20031231T235959Z", LocalDateTime{2004, 1, 1, 0, 59, 59}},
    FeedDateCase{"BasicIsoWithoutSeconds", "20020907T1000+0200", LocalDateTime{2002, 9, 7, 10, 0, 0}},
    FeedDateCase{"FrenchAbbreviations", "lun., 14 déc. 2026 10:00:00 +0100",
                 LocalDateTime{2026, 12, 14, 10, 0, 0}},
    FeedDateCase{"FrenchFullNames", "lundi 14 décembre 2026 10:00:00 +0100",
                 LocalDateTime{2026, 12, 14, 10, 0, 0}},
    FeedDateCase{"FrenchCapitals", "LUN., 14 DÉC. 2026 10:00:00 +0100",
                 LocalDateTime{2026, 12, 14, 10, 0, 0}},
    FeedDateCase{"FrenchWithoutAccents", "14 fevrier 2026 10:00 +0100", LocalDateTime{2026, 2, 14, 10, 0, 0}},
    FeedDateCase{"FrenchJuin", "3 juin 2026", LocalDateTime{2026, 6, 3, 2, 0, 0}},
    FeedDateCase{"FrenchJuillet", "3 juil. 2026", LocalDateTime{2026, 7, 3, 2, 0, 0}},
    FeedDateCase{"FrenchAout", "ven., 7 août 2026 10:00:00 +0200", LocalDateTime{2026, 8, 7, 10, 0, 0}},
    FeedDateCase{"GermanDots", "Mo., 14. Dez. 2026 10:00:00 +0100", LocalDateTime{2026, 12, 14, 10, 0, 0}},
    FeedDateCase{"GermanMaerz", "Di, 3 März 2026 10:00:00 +0100", LocalDateTime{2026, 3, 3, 10, 0, 0}},
    FeedDateCase{"GermanOktober", "Do, 1 Okt 2026 10:00:00 +0200", LocalDateTime{2026, 10, 1, 10, 0, 0}},
    FeedDateCase{"SpanishDiciembre", "mié, 16 dic 2026 10:00:00 +0100",
                 LocalDateTime{2026, 12, 16, 10, 0, 0}},
    FeedDateCase{"SpanishAgosto", "sáb, 1 ago 2026 10:00:00 +0200", LocalDateTime{2026, 8, 1, 10, 0, 0}},
    FeedDateCase{"SpanishEnero", "5 enero 2026", LocalDateTime{2026, 1, 5, 1, 0, 0}},
};
// Missing parts fall back to the first month, the first day and midnight UTC, so "2003" is 01:00
// on 1 January in Paris. The PST row crosses midnight: 16:29:06 plus eight hours is 00:29:06 UTC
// the next day, then 01:29:06 in Paris. "DÉC." needs case folding that goes beyond ASCII.
INSTANTIATE_TEST_SUITE_P(WildForms, FeedDates, ::testing::ValuesIn(kWildForms), CaseName);

// Out-of-range fields carry over into the next larger field.
constexpr std::array kCarryOver = {
    FeedDateCase{"MonthThirteenIsJanuaryNextYear", "2002-13-07T10:00:00Z",
                 LocalDateTime{2003, 1, 7, 11, 0, 0}},
    FeedDateCase{"MonthZeroIsDecemberBefore", "2002-00-07T10:00:00Z", LocalDateTime{2001, 12, 7, 11, 0, 0}},
    FeedDateCase{"DayZeroIsLastDayOfMonthBefore", "2002-09-00T10:00:00Z",
                 LocalDateTime{2002, 8, 31, 12, 0, 0}},
    FeedDateCase{"February29OfACommonYear", "2002-02-29T10:00:00Z", LocalDateTime{2002, 3, 1, 11, 0, 0}},
    FeedDateCase{"Hour24IsNextDay", "2002-09-07T24:00:00Z", LocalDateTime{2002, 9, 8, 2, 0, 0}},
    FeedDateCase{"Minute60IsNextHour", "2002-09-07T10:60:00Z", LocalDateTime{2002, 9, 7, 13, 0, 0}},
    FeedDateCase{"RfcDay32IsNextMonth", "Tue, 32 Dec 2002 10:00:00 GMT", LocalDateTime{2003, 1, 1, 11, 0, 0}},
};
// The Paris offset must be looked up after the carry, not before. Month 13 of 2002 lands on 7
// January 2003, and 29 February on 1 March, both in winter, so 10:00 UTC shows as 11:00.
INSTANTIATE_TEST_SUITE_P(CarryOver, FeedDates, ::testing::ValuesIn(kCarryOver), CaseName);

// Many rows sit right beside an accepted form and mark where leniency ends. "2003" and "2003-12"
// are dates, but "12345" and "2003-1" are not; "20031231" is refused without a time; "jui" could
// be juin or juillet, so it gives no date rather than a guess.
constexpr std::array kNotADate = {
    FeedDateCase{"Empty", "", std::nullopt},
    FeedDateCase{"BlanksOnly", " \r\n\t", std::nullopt},
    FeedDateCase{"FreeText", "hier soir", std::nullopt},
    FeedDateCase{"IsoMonthNotANumber", "2002-xx-07T10:00:00Z", std::nullopt},
    FeedDateCase{"IsoMinuteNotANumber", "2002-09-07T10:0a:00Z", std::nullopt},
    FeedDateCase{"IsoWithoutTimeAfterT", "2002-09-07T", std::nullopt},
    FeedDateCase{"TAtEleventhPlaceOnly", "0123456789T", std::nullopt},
    FeedDateCase{"UnknownMonth", "Sat, 07 Foo 2002 10:00:00 GMT", std::nullopt},
    FeedDateCase{"TruncatedRfc", "Sat, 07 Sep", std::nullopt},
    FeedDateCase{"BrokenOffset", "Sat, 07 Sep 2002 10:00:00 +02x0", std::nullopt},
    FeedDateCase{"TextAfterZone", "Sat, 07 Sep 2002 10:00:00 GMT demain", std::nullopt},
    FeedDateCase{"YearTooLong", "Sat, 07 Sep 20021 10:00:00 GMT", std::nullopt},
    FeedDateCase{"MonthSharedByTwoNames", "14 jui 2026", std::nullopt},
    FeedDateCase{"AsctimeWithoutYear", "Sun Jan  4 16:29:06", std::nullopt},
    FeedDateCase{"BasicIsoDateAlone", "20031231", std::nullopt},
    FeedDateCase{"BasicIsoFiveTimeDigits", "20031231T23595Z", std::nullopt},
    FeedDateCase{"W3cOneDigitMonth", "2003-1", std::nullopt},
    FeedDateCase{"FiveDigitNumber", "12345", std::nullopt},
    FeedDateCase{"EtcZoneOtherThanUtc", "Sat, 07 Sep 2002 10:00:00 Etc/Mars", std::nullopt},
    FeedDateCase{"TextAfterUtcOffset", "Sat, 07 Sep 2002 10:00:00 GMT+2x", std::nullopt},
};
// These rows differ from the carry-over ones in kind: a number out of range is still a number and
// shifts the date, whereas a field that can't be read as a number must void the whole text.
INSTANTIATE_TEST_SUITE_P(NotADate, FeedDates, ::testing::ValuesIn(kNotADate), CaseName);

// Tests the offset lookup without the parser, so a failure here points at the zone rules rather
// than at the reading of texts.
TEST_F(ParisClock, LocalOffsetIsTheOneInForceAtTheInstantAskedFor) {
    struct Case {
        // A UTC instant, not a Paris time, so the repeated hour in October can't make a row
        // ambiguous.
        std::chrono::sys_seconds at;
        long long offsetSeconds;
    };
    // Both changes of 2002 fall at 01:00 UTC, on 31 March and 27 October. Each is tested at its
    // last second before and at the change itself, which catches a boundary that is off by one
    // second or taken in local time.
    const std::array cases = {
        Case{sys_days{2002y / 12 / 7} + 10h, 3600},          Case{sys_days{2002y / 9 / 7} + 10h, 7200},
        Case{sys_days{2002y / 3 / 31} + 59min + 59s, 3600},  Case{sys_days{2002y / 3 / 31} + 1h, 7200},
        Case{sys_days{2002y / 10 / 27} + 59min + 59s, 7200}, Case{sys_days{2002y / 10 / 27} + 1h, 3600},
    };
    for (const Case& c : cases) {
        // The loop goes on after a failure, so the instant, in seconds since the epoch, is added
        // to the message to tell the rows apart.
        EXPECT_EQ(LocalUTCOffset(c.at).count(), c.offsetSeconds) << "at " << c.at.time_since_epoch().count();
    }
}

TEST_F(ParisClock, NoDateSortsBeforeEveryDateAndDatesSortByTheirInstant) {
    // The two September texts are chosen so that their written hours mislead: 09:00 GMT is 11:00
    // in Paris, later than 10:00 +0200, which is 10:00 there.
    std::vector<std::optional<LocalDateTime>> dates = {
        ParseFeedDate("Sat, 07 Sep 2002 09:00:00 GMT"),
        ParseFeedDate("pas de date"),
        ParseFeedDate("Sat, 07 Sep 2002 10:00:00 +0200"),
        ParseFeedDate("2001-12-31T23:59:59Z"),
    };
    // An empty std::optional compares less than any value, which puts the unreadable text first
    // without a custom comparison.
    std::sort(dates.begin(), dates.end());
    // The last text of the input moves into the next year: 23:59:59 UTC on 31 December 2001 is
    // 00:59:59 on 1 January 2002 in Paris.
    const std::vector<std::optional<LocalDateTime>> expected = {
        std::nullopt,
        LocalDateTime{2002, 1, 1, 0, 59, 59},
        LocalDateTime{2002, 9, 7, 10, 0, 0},
        LocalDateTime{2002, 9, 7, 11, 0, 0},
    };
    EXPECT_EQ(dates, expected);
}

TEST_F(ParisClock, LocalNowIsTheCurrentTimeOnTheLocalClock) {
    // Cuts the clock to whole seconds. Rounding to the nearest could push the first reading past
    // the time that LocalNow returns.
    const auto utcNow = [] {
        return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    };
    // The exact time can't be known in advance, so the call is held between two readings of the
    // same clock. The three lines must stay in this order.
    const LocalDateTime before = UTCToLocal(utcNow());
    const LocalDateTime now = LocalNow();
    const LocalDateTime after = UTCToLocal(utcNow());
    // Equality has to be allowed, since the three readings usually fall within the same second.
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

} // namespace
} // namespace modTimeZone
} // namespace tamsik
