/*
 * Checks how CommandLineText turns a list of arguments into one text. A table row gives the
 * arguments and the expected text, one parameterized test compares them, and the instantiation
 * runs it once per row.
 */
#include "app/core/CommandLineText.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct CommandLineRow {
    // Becomes the end of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores, as googletest requires.
    const char* name;
    std::vector<std::string> arguments;
    std::string expected;
};

// Named in the test's own name; printed as its arguments, not as the bytes of the row.
void PrintTo(const CommandLineRow& row, std::ostream* out) {
    *out << ::testing::PrintToString(row.arguments);
}

class CommandLineTextTest : public ::testing::TestWithParam<CommandLineRow> {};

TEST_P(CommandLineTextTest, IsRebuiltAsAWindowsCommandLineGivesIt) {
    // The second argument is the directory that completes a relative path: "flux/a.xml" becomes
    // "/home/ana/Documents/flux/a.xml". An empty argument is not completed and gives just the two
    // quotes.
    EXPECT_EQ(CommandLineText(GetParam().arguments, "/home/ana/Documents"), GetParam().expected);
}

// Addresses with a lower-case http, https or feed scheme pass bare, spaces included; the other
// arguments come out in quotes. A file address is reduced to its decoded path only when its host
// is absent or localhost, so %20 becomes a space, while the % in "100%.xml" is kept because no two
// hex digits follow it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTextTest,
    ::testing::Values(
        CommandLineRow{"NoArgumentGivesAnEmptyText", {}, ""},
        CommandLineRow{
            "AnHttpAddressStaysAsItIs", {"http://example.org/rss.xml"}, "http://example.org/rss.xml"},
        CommandLineRow{"AnHttpsAddressStaysAsItIs", {"https://example.org/a b"}, "https://example.org/a b"},
        CommandLineRow{
            "AFeedLinkWithSlashesStaysAsItIs", {"feed://example.org/rss"}, "feed://example.org/rss"},
        CommandLineRow{"AFeedLinkAroundAnAddressStaysAsItIs",
                       {"feed:https://example.org/atom"},
                       "feed:https://example.org/atom"},
        CommandLineRow{"AnUpperCaseSchemeIsQuotedAsItIs", {"HTTP://example.org"}, "\"HTTP://example.org\""},
        CommandLineRow{
            "AnotherSchemeIsQuotedAsItIs", {"gopher://example.org/1"}, "\"gopher://example.org/1\""},
        CommandLineRow{"AnAbsolutePathIsQuoted", {"/tmp/mes flux/a.rss"}, "\"/tmp/mes flux/a.rss\""},
        CommandLineRow{
            "ARelativePathIsMadeAbsoluteAndQuoted", {"flux/a.xml"}, "\"/home/ana/Documents/flux/a.xml\""},
        CommandLineRow{"AFileAddressBecomesItsDecodedPath",
                       {"file:///tmp/mes%20flux/%C3%A9t%C3%A9.rss"},
                       "\"/tmp/mes flux/été.rss\""},
        CommandLineRow{
            "AFileAddressOnLocalhostBecomesItsPath", {"file://localhost/tmp/a.xml"}, "\"/tmp/a.xml\""},
        CommandLineRow{"AOneSlashFileAddressBecomesItsPath", {"file:/tmp/a.xml"}, "\"/tmp/a.xml\""},
        CommandLineRow{"AFileAddressOnAnotherHostIsQuotedAsItIs",
                       {"file://serveur/partage/a.xml"},
                       "\"file://serveur/partage/a.xml\""},
        CommandLineRow{"AStrayPercentSignIsKept", {"file:///tmp/100%.xml"}, "\"/tmp/100%.xml\""},
        CommandLineRow{"AnEmptyArgumentIsAnEmptyQuotedPath", {""}, "\"\""},
        CommandLineRow{"SeveralArgumentsAreJoinedByOneSpace",
                       {"http://a.org/rss", "/tmp/b.xml", "file:///tmp/c.xml"},
                       "http://a.org/rss \"/tmp/b.xml\" \"/tmp/c.xml\""}),
    [](const ::testing::TestParamInfo<CommandLineRow>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tamsik
