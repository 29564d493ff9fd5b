/*
 * Checks the round trip between a Settings value and its XML file through LoadParams and
 * SaveParams. Two tables write a file and load it: one looks at the values read, the other expects
 * no settings and an untouched file. The save tests load first, change some settings, save into
 * the same file, then inspect its text and load it again, because a save edits the document
 * already on disk. Passwords also depend on a prefix, which must be the same for the save and the
 * load.
 */
#include "app/core/ParamsFile.h"

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"
#include "support/core/Xml.h"
#include "support/core/clsDES.h"

namespace tamsik {
namespace {

// The smallest file that loads: only the `items` values have no defaults.
std::string ParamsWith(const std::string& insideParams,
                       const std::string& items = R"(<items><read time="3000"/><new notify="true">)"
                                                  R"(<sound path="s.wav"/></new></items>)") {
    // The given sections land before `items`, so a row can add one section to an otherwise
    // loadable file. The failure rows replace or empty `items` instead, to take away one required
    // value at a time.
    return "<?xml version=\"1.0\"?>\n<Tamsik><params>" + insideParams + items + "</params></Tamsik>\n";
}

// googletest builds a new fixture object for each test, so each one starts with its own directory
// and no settings file in it.
class ParamsFileTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir / "params.xml"; }
    // ASSERT_TRUE leaves only the function it stands in, and that function must return void. After
    // a failed write the test is marked as failed, but its body goes on.
    void Write(const std::string& bytes) const { ASSERT_TRUE(WriteWholeFile(file(), bytes)); }
    // The placeholder turns an unreadable file into a plain text mismatch in the test's output,
    // where taking the value of an empty optional would throw.
    std::string Read() const { return ReadWholeFile(file()).value_or("<missing>"); }

    test::TemporaryDirectory dir;
};

// Loading has a side effect here: with no file on disk, LoadParams writes the built-in document
// and returns the settings that document holds. The second argument is the sound path put into it.
TEST_F(ParamsFileTest, AMissingFileIsCreatedFromTheBuiltInDocumentWithTabsAndCrLf) {
    const std::optional<Settings> settings = LoadParams(file(), "/data/notify.wav");
    ASSERT_TRUE(settings);
    const std::string written = Read();
    EXPECT_EQ(written, BuiltInParamsDocument("/data/notify.wav"));
    // A backward search from position 0 can match only at position 0, so this checks how the text
    // starts.
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\"?>\r\n<Tamsik>\r\n\t<params>\r\n", 0), 0U);
    EXPECT_NE(written.find("\r\n\t\t\t\t<sound path=\"/data/notify.wav\"/>\r\n"), std::string::npos);
    // The band layout stands on one line, without breaks or indentation between its elements,
    // since it is handled as a single piece of text.
    EXPECT_NE(
        written.find("\t\t\t\t<Bands count=\"3\" rowCount=\"2\"><Band id=\"1\" data=\"MenuBar\" left=\"2\" "
                     "top=\"0\" right=\"808\" bottom=\"21\" bandChildMinWidth=\"193\" "
                     "bandChildIdealWidth=\"193\" chevron=\"n\" text=\"\" fixedBand=\"n\"/><Band id=\"2\""),
        std::string::npos);
    // Line feeds and carriage returns are counted apart: a line ended by a bare line feed would
    // make the two numbers differ.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 26);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\r'), 26);
    EXPECT_TRUE(written.ends_with("</Tamsik>\r\n"));

    // These numbers come from the document just written, not from the defaults for absent
    // elements: the row NoWindowTakesEveryWindowDefault expects 800 by 600 where this file gives
    // 816 by 604.
    EXPECT_EQ(settings->windowWidth, 816);
    EXPECT_EQ(settings->windowHeight, 604);
    EXPECT_EQ(settings->windowX, 99);
    EXPECT_EQ(settings->windowY, 113);
    EXPECT_EQ(settings->splitHorizontal, 230);
    EXPECT_EQ(settings->splitVertical, 161);
    EXPECT_TRUE(settings->smallToolbars);
    EXPECT_TRUE(settings->officeStyle);
    EXPECT_EQ(settings->startMode, "Plein écran");
    EXPECT_FALSE(settings->autoUpdate);
    EXPECT_EQ(settings->readTime, 3000);
    EXPECT_TRUE(settings->notifyNew);
    EXPECT_EQ(settings->soundPath, "/data/notify.wav");
    // The array follows the column order title, read mark, date, downloaded, author, category. The
    // 16 belongs to the read mark, whose width no `hcolumn` sets.
    EXPECT_EQ(settings->columnWidth, (std::array<std::int16_t, kColumnCount>{252, 16, 60, 81, 57, 67}));
    EXPECT_EQ(settings->smtpServer, "localhost");
    EXPECT_EQ(settings->smtpPort, 25);
    EXPECT_EQ(settings->fromMail, "admin@localhost");
    EXPECT_EQ(settings->fromName, "");
    EXPECT_TRUE(settings->rebarLayout.starts_with("<Bands count=\"3\" rowCount=\"2\"><Band id=\"1\" "
                                                  "data=\"MenuBar\" left=\"2\""));
}

TEST_F(ParamsFileTest, ASoundPathWithMarkupCharactersStaysReadable) {
    ASSERT_TRUE(LoadParams(file(), "/home/a&b/<son>\"1\".wav"));
    // The file exists by now, so the second argument is ignored and the path is read back from the
    // XML. Without escaping, the & and < in it would leave a document that no longer parses.
    EXPECT_EQ(LoadParams(file(), "unused")->soundPath, "/home/a&b/<son>\"1\".wav");
}

struct LoadCase {
    const char* name;
    std::string file;
    // Runs only after the load has succeeded, so a row looks just at the values it is about and
    // needs no check of the optional.
    std::function<void(const Settings&)> check;
};

// The row's name is in the test's name; its file is what it shows.
void PrintTo(const LoadCase& row, std::ostream* out) {
    *out << ::testing::PrintToString(row.file);
}

// ParamsFileTest already derives from testing::Test, so the parameter comes through
// WithParamInterface. TestWithParam would bring in a second testing::Test base and make the class
// ambiguous.
class ParamsLoading : public ParamsFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ParamsLoading, ReadsEachValueAsTheFileGivesIt) {
    Write(GetParam().file);
    const std::optional<Settings> settings = LoadParams(file(), "unused.wav");
    // The assertion has to come before the dereference below, which is undefined for an empty
    // optional.
    ASSERT_TRUE(settings);
    GetParam().check(*settings);
}

using Widths = std::array<std::int16_t, kColumnCount>;

// These rows fix how tolerant loading is. Absent sections and attributes take defaults, flags
// count only in their exact spelling, and a faulty sync account is dropped while the rest of the
// file still loads. A sync interval must be a number from 1 to 1440 minutes: 0 and 1441 both give
// no account.
INSTANTIATE_TEST_SUITE_P(
    Values, ParamsLoading,
    ::testing::Values(
        LoadCase{"NoStartShowsTheWindow", ParamsWith(""),
                 [](const Settings& s) {
                     // An absent `start` and a `start` without a mode differ: the first gives
                     // "Plein écran", the second, in the next row, "Minimisé".
                     EXPECT_EQ(s.startMode, "Plein écran");
                     EXPECT_FALSE(s.autoUpdate);
                 }},
        LoadCase{"StartWithoutModeStartsHidden", ParamsWith("<start/>"),
                 [](const Settings& s) { EXPECT_EQ(s.startMode, "Minimisé"); }},
        LoadCase{"UpdateIsOnOnlyForExactlyOne", ParamsWith(R"(<start mode="Plein écran" update="true"/>)"),
                 [](const Settings& s) { EXPECT_FALSE(s.autoUpdate); }},
        LoadCase{"UpdateOne", ParamsWith(R"(<start mode="x" update="1"/>)"),
                 [](const Settings& s) {
                     // Only the text "1" switches updates on; "true" in the row before leaves them
                     // off. The mode is not checked against a list, so even "x" is kept as it
                     // stands.
                     EXPECT_TRUE(s.autoUpdate);
                     EXPECT_EQ(s.startMode, "x");
                 }},
        LoadCase{"NotifyIsCaseSensitive",
                 ParamsWith("", R"(<items><read time="-500"/><new notify="True">)"
                                R"(<sound path="p"/></new></items>)"),
                 [](const Settings& s) {
                     // This flag is spelled "true", and "True" counts as false instead of failing
                     // the load. A negative read time is valid and keeps its sign.
                     EXPECT_FALSE(s.notifyNew);
                     EXPECT_EQ(s.readTime, -500);
                 }},
        LoadCase{"OlderFilesWithoutDesktopAnnounceInThePopUp", ParamsWith(""),
                 [](const Settings& s) { EXPECT_FALSE(s.desktopNotify); }},
        LoadCase{"DesktopNotificationsForExactlyOne",
                 ParamsWith("", R"(<items><read time="1"/><new notify="true" desktop="1">)"
                                R"(<sound path="p"/></new></items>)"),
                 [](const Settings& s) {
                     // Two flags on the same element use different spellings: `notify` wants
                     // "true" and `desktop` wants "1". Swapping them turns both off, as the next
                     // row shows for `desktop`.
                     EXPECT_TRUE(s.desktopNotify);
                     EXPECT_TRUE(s.notifyNew);
                 }},
        LoadCase{"DesktopOtherThanOneIsThePopUp",
                 ParamsWith("", R"(<items><read time="1"/><new notify="true" desktop="true">)"
                                R"(<sound path="p"/></new></items>)"),
                 [](const Settings& s) { EXPECT_FALSE(s.desktopNotify); }},
        LoadCase{"ToolbarsOtherThanSmallAreLarge",
                 ParamsWith(R"(<window officestyle="0" toolbars="Small"/>)"),
                 [](const Settings& s) {
                     // Only the exact lower-case word selects small toolbars, so "Small" gives
                     // large ones. With no `window` at all the toolbars are small, as the next row
                     // expects.
                     EXPECT_FALSE(s.smallToolbars);
                     EXPECT_FALSE(s.officeStyle);
                 }},
        LoadCase{"NoWindowTakesEveryWindowDefault", ParamsWith(""),
                 [](const Settings& s) {
                     EXPECT_TRUE(s.officeStyle);
                     EXPECT_TRUE(s.smallToolbars);
                     EXPECT_EQ(s.windowWidth, 800);
                     EXPECT_EQ(s.windowHeight, 600);
                     EXPECT_EQ(s.windowX, 0);
                     EXPECT_EQ(s.windowY, 0);
                     EXPECT_EQ(s.splitHorizontal, 250);
                     EXPECT_EQ(s.splitVertical, 150);
                     EXPECT_EQ(s.rebarLayout, params::kBuiltInRebarLayout);
                 }},
        LoadCase{"WindowWithoutChildrenTakesTheirDefaults",
                 ParamsWith(R"(<window><dimension width="900"/></window>)"),
                 [](const Settings& s) {
                     // Defaults apply value by value: the width given is kept, while the height
                     // beside it and the missing child elements fall back on their own.
                     EXPECT_EQ(s.windowWidth, 900);
                     EXPECT_EQ(s.windowHeight, 600);
                     EXPECT_EQ(s.splitHorizontal, 250);
                     EXPECT_EQ(s.rebarLayout, params::kBuiltInRebarLayout);
                 }},
        LoadCase{"FractionsOfOlderInstallationsReadWithEitherSeparator",
                 ParamsWith(R"(<window><split horizontal="230,4667" vertical="160.5"/>)"
                            R"(<screencoord x="-4.5" y="12.51"/></window>)"),
                 [](const Settings& s) {
                     // A comma or a point may separate the fraction. Values are rounded, not cut
                     // off: 12.51 gives 13 and 230,4667 gives 230. The halves here, 160.5 and
                     // -4.5, go to their even neighbours 160 and -4.
                     EXPECT_EQ(s.splitHorizontal, 230);
                     EXPECT_EQ(s.splitVertical, 160);
                     EXPECT_EQ(s.windowX, -4);
                     EXPECT_EQ(s.windowY, 13);
                 }},
        LoadCase{"PixelsWiderThanTheOldTwipsLimitLoad",
                 ParamsWith(R"(<window><split horizontal="3000"/></window>)"),
                 [](const Settings& s) { EXPECT_EQ(s.splitHorizontal, 3000); }},
        LoadCase{"TheStoredBandLayoutIsKeptAsText",
                 ParamsWith(R"(<window><rebar><Bands count="1"><Band id="7"/></Bands></rebar></window>)"),
                 [](const Settings& s) {
                     // The text kept is the `Bands` element itself, without the `rebar` around it.
                     // That is also the form a save expects back.
                     EXPECT_EQ(s.rebarLayout, R"(<Bands count="1"><Band id="7"/></Bands>)");
                 }},
        LoadCase{"NoListViewGivesTheBuiltInWidths", ParamsWith(""),
                 [](const Settings& s) {
                     // With no `lview` at all every column is shown at its built-in width. This
                     // differs from an `lview` that leaves columns out, which the next row covers.
                     EXPECT_EQ(s.columnWidth, (Widths{250, 16, 100, 100, 100, 100}));
                 }},
        LoadCase{"ColumnsNoHcolumnNamesStartHidden",
                 ParamsWith(R"(<lview><hcolumn name="Title" width="300"/></lview>)"),
                 [](const Settings& s) {
                     // Once an `lview` exists, a column it does not name gets width 0, which hides
                     // it. The read mark is the exception and stays at 16.
                     EXPECT_EQ(s.columnWidth, (Widths{300, 16, 0, 0, 0, 0}));
                 }},
        LoadCase{
            "TheLastOfTwoNamesWinsAndUnknownNamesAreSkipped",
            ParamsWith(R"(<lview><hcolumn name="Date" width="10"/><hcolumn name="Read" width="99"/>)"
                       R"(<hcolumn name="Date" width="20.5"/><hcolumn name="Category" width="5"/></lview>)"),
            [](const Settings& s) {
                // The date is read as 10, then replaced by 20.5, which rounds to 20. "Read" counts
                // as an unknown name, so its 99 does not reach the read mark's 16.
                EXPECT_EQ(s.columnWidth, (Widths{0, 16, 20, 0, 0, 5}));
            }},
        LoadCase{"ColumnsWithoutAPlaceKeepTheBuiltInOrder",
                 ParamsWith(R"(<lview><hcolumn name="Title" width="252"/><hcolumn name="Date" width="60"/>)"
                            R"(<hcolumn name="Author" width="57"/></lview>)"),
                 [](const Settings& s) { EXPECT_EQ(s.columnPosition, kBuiltInColumnPositions); }},
        LoadCase{"NoListViewKeepsTheBuiltInOrder", ParamsWith(""),
                 [](const Settings& s) { EXPECT_EQ(s.columnPosition, kBuiltInColumnPositions); }},
        LoadCase{"PlacesGiveTheOrderAndTheReadColumnThePlaceLeft",
                 ParamsWith(R"(<lview><hcolumn name="Title" width="252" position="5"/>)"
                            R"(<hcolumn name="Date" width="60" position="1"/>)"
                            R"(<hcolumn name="Downloaded" width="81" position="0"/>)"
                            R"(<hcolumn name="Author" width="0" position="3"/>)"
                            R"(<hcolumn name="Category" width="67" position="4"/></lview>)"),
                 [](const Settings& s) {
                     // The index is the column and the value is its place. The file takes places
                     // 5, 1, 0, 3 and 4, so the read mark, which the file cannot name, gets the
                     // remaining place 2. The author has width 0 and still holds place 3.
                     EXPECT_EQ(s.columnPosition, (ColumnPositions{5, 2, 1, 0, 3, 4}));
                     EXPECT_EQ(s.columnWidth, (Widths{252, 16, 60, 81, 0, 67})) << "widths read as before";
                 }},
        LoadCase{"APlaceThatIsNoNumberIsLeftOutAndTheFileStillLoads",
                 ParamsWith(R"(<lview><hcolumn name="Title" width="252" position="dernier"/>)"
                            R"(<hcolumn name="Date" width="60" position="9"/>)"
                            R"(<hcolumn name="Author" width="57" position="0"/></lview>)"),
                 [](const Settings& s) {
                     // "dernier" is no number and 9 is beyond the last place, 5, so only the
                     // author has a place, 0. The others fill places 1 to 5 in built-in order:
                     // title 1, read mark 2, date 3, downloaded 4, category 5. A bad width, by
                     // contrast, makes the whole load fail.
                     EXPECT_EQ(s.columnPosition, (ColumnPositions{1, 2, 3, 4, 0, 5}));
                     EXPECT_EQ(s.columnWidth, (Widths{252, 16, 60, 0, 57, 0}));
                 }},
        LoadCase{"MailAttributesDefaultOneByOne", ParamsWith(R"(<mails smtpport="587" fromname="Léa"/>)"),
                 [](const Settings& s) {
                     EXPECT_EQ(s.smtpServer, "localhost");
                     EXPECT_EQ(s.smtpPort, 587);
                     EXPECT_EQ(s.fromMail, "admin@localhost");
                     EXPECT_EQ(s.fromName, "Léa");
                 }},
        LoadCase{"MailsOfOlderInstallationsHaveNoSecurityAndNoLogin",
                 ParamsWith(R"(<mails smtpserver="smtp.example.org" smtpport="25"/>)"),
                 [](const Settings& s) {
                     // A `mails` element without these attributes must load as plain mail without
                     // a login, so that files written before they existed keep working.
                     EXPECT_EQ(s.smtpSecurity, SmtpSecurity::none);
                     EXPECT_EQ(s.smtpUsername, "");
                     EXPECT_EQ(s.smtpPassword, "");
                 }},
        LoadCase{"StartTlsSecurity", ParamsWith(R"(<mails smtpsecurity="starttls" smtpusername="léa"/>)"),
                 [](const Settings& s) {
                     // The value is compared in lower case only. "SSL", two rows further on, reads
                     // as no security instead of being refused.
                     EXPECT_EQ(s.smtpSecurity, SmtpSecurity::startTls);
                     EXPECT_EQ(s.smtpUsername, "léa");
                 }},
        LoadCase{"SslSecurity", ParamsWith(R"(<mails smtpsecurity="ssl"/>)"),
                 [](const Settings& s) { EXPECT_EQ(s.smtpSecurity, SmtpSecurity::ssl); }},
        LoadCase{"SecurityIsCaseSensitive", ParamsWith(R"(<mails smtpsecurity="SSL"/>)"),
                 [](const Settings& s) { EXPECT_EQ(s.smtpSecurity, SmtpSecurity::none); }},
        LoadCase{"APasswordThatDoesNotDecipherIsNoPassword",
                 ParamsWith(R"(<mails smtppassword="bm90IGEgcmVjb3JkLCBqdXN0IHRleHQh"/>)"),
                 [](const Settings& s) { EXPECT_EQ(s.smtpPassword, ""); }},
        LoadCase{"OlderFilesHaveNoSyncAccount", ParamsWith(""),
                 [](const Settings& s) { EXPECT_EQ(s.syncAccount, std::nullopt); }},
        LoadCase{
            "ASyncAccount",
            ParamsWith(R"(<sync url="http://127.0.0.1:8080/api/greader.php" user="léa" interval="15"/>)"),
            [](const Settings& s) {
                // The braces hold address, login, password and minutes, in that order. A given
                // http scheme is kept, and an absent password reads as an empty one.
                EXPECT_EQ(s.syncAccount,
                          (SyncAccount{"http://127.0.0.1:8080/api/greader.php", "léa", "", 15}));
            }},
        LoadCase{"ASyncAddressWithoutSchemeIsHttpsAndNoIntervalIsTheDefault",
                 ParamsWith(R"(<sync url="rss.example.org/api/greader.php/" user="lea"/>)"),
                 [](const Settings& s) {
                     // The address is brought to one form on loading: https is put in front when
                     // no scheme is given, and the slash at the end is dropped. An absent interval
                     // means 30 minutes.
                     EXPECT_EQ(s.syncAccount,
                               (SyncAccount{"https://rss.example.org/api/greader.php", "lea", "", 30}));
                 }},
        LoadCase{
            "ASyncPasswordThatDoesNotDecipherKeepsTheAccountWithoutIt",
            ParamsWith(
                R"(<sync url="https://a.example/api" user="lea" password="bm90IGEgcmVjb3JkLCBqdXN0IHRleHQh"/>)"),
            [](const Settings& s) {
                // An unreadable password costs only the password: address and login survive. A bad
                // address or interval, on the other hand, removes the whole account.
                ASSERT_TRUE(s.syncAccount);
                EXPECT_EQ(s.syncAccount->login, "lea");
                EXPECT_EQ(s.syncAccount->password, "");
            }},
        LoadCase{"ASyncAddressThatIsNotHttpIsNoAccount",
                 ParamsWith(R"(<sync url="ftp://rss.example.org/api" user="lea"/>)"),
                 [](const Settings& s) { EXPECT_EQ(s.syncAccount, std::nullopt); }},
        LoadCase{"ASyncAddressWithoutHostIsNoAccount", ParamsWith(R"(<sync url="https:///api" user="lea"/>)"),
                 [](const Settings& s) { EXPECT_EQ(s.syncAccount, std::nullopt); }},
        LoadCase{"ASyncAccountWithoutAddressIsNoAccount", ParamsWith(R"(<sync user="lea"/>)"),
                 [](const Settings& s) { EXPECT_EQ(s.syncAccount, std::nullopt); }},
        LoadCase{"ASyncAccountWithoutUserIsNoAccount", ParamsWith(R"(<sync url="https://a.example/api"/>)"),
                 [](const Settings& s) { EXPECT_EQ(s.syncAccount, std::nullopt); }},
        LoadCase{"ASyncIntervalThatIsNoNumberIsNoAccount",
                 ParamsWith(R"(<sync url="https://a.example/api" user="lea" interval="souvent"/>)"),
                 [](const Settings& s) { EXPECT_EQ(s.syncAccount, std::nullopt); }},
        LoadCase{"ASyncIntervalOfNoMinuteIsNoAccount",
                 ParamsWith(R"(<sync url="https://a.example/api" user="lea" interval="0"/>)"),
                 [](const Settings& s) { EXPECT_EQ(s.syncAccount, std::nullopt); }},
        LoadCase{"ASyncIntervalOfMoreThanADayIsNoAccount",
                 ParamsWith(R"(<sync url="https://a.example/api" user="lea" interval="1441"/>)"),
                 [](const Settings& s) { EXPECT_EQ(s.syncAccount, std::nullopt); }}),
    [](const ::testing::TestParamInfo<LoadCase>& row) { return std::string(row.param.name); });

// No check function is needed here, because the expected outcome is the same for every row: no
// settings, and the same bytes on disk.
struct BrokenCase {
    const char* name;
    std::string file;
};

void PrintTo(const BrokenCase& row, std::ostream* out) {
    *out << ::testing::PrintToString(row.file);
}

class ParamsLoadFailure : public ParamsFileTest, public ::testing::WithParamInterface<BrokenCase> {};

// Only a missing file is replaced by the built-in document. One that exists but cannot be used,
// even an empty one, must stay as it is, or the user's settings would be lost on a failed load.
TEST_P(ParamsLoadFailure, GivesNothingAndLeavesTheFileAsItWas) {
    Write(GetParam().file);
    EXPECT_EQ(LoadParams(file(), "unused.wav"), std::nullopt);
    EXPECT_EQ(Read(), GetParam().file);
}

// Two kinds of fault stop a load: a missing element or value that has no default, and a number
// that cannot be read or does not fit. 40000 is above the 16-bit maximum 32767 and -32769 is one
// below the minimum. "1,2,3" fails although a single comma is accepted, and an empty port fails
// although an absent one means 25.
INSTANTIATE_TEST_SUITE_P(
    Files, ParamsLoadFailure,
    ::testing::Values(
        BrokenCase{"NotWellFormed", "<Tamsik><params>"}, BrokenCase{"Empty", ""},
        BrokenCase{"AnotherRoot", "<Other><params/></Other>"}, BrokenCase{"NoParams", "<Tamsik/>"},
        BrokenCase{"NoItems", ParamsWith("", "")},
        BrokenCase{"NoRead", ParamsWith("", R"(<items><new notify="true"><sound path="p"/></new></items>)")},
        BrokenCase{"NoNew", ParamsWith("", R"(<items><read time="1"/></items>)")},
        BrokenCase{"NoSound", ParamsWith("", R"(<items><read time="1"/><new notify="true"/></items>)")},
        BrokenCase{"NoSoundPath",
                   ParamsWith("", R"(<items><read time="1"/><new notify="true"><sound/></new></items>)")},
        BrokenCase{"NoNotify",
                   ParamsWith("", R"(<items><read time="1"/><new><sound path="p"/></new></items>)")},
        BrokenCase{"ReadTimeNotANumber", ParamsWith("", R"(<items><read time="soon"/><new notify="true">)"
                                                        R"(<sound path="p"/></new></items>)")},
        BrokenCase{"WidthOutside16Bits", ParamsWith(R"(<window><dimension width="40000"/></window>)")},
        BrokenCase{"SplitOutside16Bits", ParamsWith(R"(<window><split vertical="-32769"/></window>)")},
        BrokenCase{"ColumnWithoutWidth", ParamsWith(R"(<lview><hcolumn name="Title"/></lview>)")},
        BrokenCase{"ColumnWithoutName", ParamsWith(R"(<lview><hcolumn width="3"/></lview>)")},
        BrokenCase{"ColumnWidthNotANumber",
                   ParamsWith(R"(<lview><hcolumn name="Title" width="1,2,3"/></lview>)")},
        BrokenCase{"PortNotANumber", ParamsWith(R"(<mails smtpport=""/>)")}),
    [](const ::testing::TestParamInfo<BrokenCase>& row) { return std::string(row.param.name); });

TEST_F(ParamsFileTest, TheFirstSaveAppendsStartAndMailsAndKeepsEverythingElse) {
    // No file exists yet, so this load also writes the built-in document that the save then edits.
    std::optional<Settings> settings = LoadParams(file(), "/d/notify.wav");
    ASSERT_TRUE(settings);
    // Only some settings are changed; the untouched ones, such as windowY, are compared further
    // down to show that the save leaves them alone.
    settings->windowX = 10;
    settings->windowWidth = 1024;
    settings->splitVertical = 200;
    settings->columnWidth[kColumnAuthor] = 70;
    settings->fromName = "Zoé & Cie";
    settings->notifyNew = false;
    settings->desktopNotify = true;
    settings->readTime = -3000;
    ASSERT_TRUE(SaveParams(file(), *settings));

    const std::string saved = Read();
    // New elements are indented like their neighbours, and the & in the name is escaped. The line
    // ends are bare line feeds now, although the file was created with CrLf: an XML parser turns
    // each pair into one line feed.
    EXPECT_NE(saved.find("\t\t</items>\n\t\t<start mode=\"Plein écran\" update=\"0\"/>\n\t\t<mails "
                         "smtpserver=\"localhost\" smtpport=\"25\" frommail=\"admin@localhost\" "
                         "fromname=\"Zoé &amp; Cie\"/>\n\t</params>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("\t\t\t<new notify=\"false\" desktop=\"1\">\n"), std::string::npos) << saved;
    // A fresh load shows that the new values were really stored, not just held in memory. Of the
    // widths, only the author's moved, from 57 to 70.
    const std::optional<Settings> reloaded = LoadParams(file(), "unused.wav");
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->windowX, 10);
    EXPECT_EQ(reloaded->windowY, 113);
    EXPECT_EQ(reloaded->windowWidth, 1024);
    EXPECT_EQ(reloaded->splitVertical, 200);
    EXPECT_EQ(reloaded->columnWidth, (Widths{252, 16, 60, 81, 70, 67}));
    EXPECT_EQ(reloaded->fromName, "Zoé & Cie");
    EXPECT_FALSE(reloaded->notifyNew);
    EXPECT_TRUE(reloaded->desktopNotify);
    EXPECT_EQ(reloaded->readTime, -3000);
    EXPECT_EQ(reloaded->soundPath, "/d/notify.wav");
    EXPECT_EQ(reloaded->rebarLayout, settings->rebarLayout);

    // Saving what was just loaded must give identical bytes. Elements appended twice or
    // indentation that grows with each save would show up here.
    ASSERT_TRUE(SaveParams(file(), *reloaded));
    EXPECT_EQ(Read(), saved) << "a second save changes nothing";
}

TEST_F(ParamsFileTest, MailSecurityLoginAndPasswordComeBackAndThePasswordIsNeverStoredInTheClear) {
    struct Row {
        SmtpSecurity security;
        std::string username;
        std::string password;
    };
    const Row rows[] = {
        {SmtpSecurity::none, "", ""},
        {SmtpSecurity::startTls, "lea@example.org", "mot de passe"},
        {SmtpSecurity::ssl, "Léa", "Çà&<\"é€ 東京"},
        // Long enough for the Base64 text to break its line: the attribute must keep the break.
        {SmtpSecurity::startTls, "u", std::string(60, 'x') + "fin"},
    };
    const std::string prefix = "#Inst4ll";
    for (const Row& row : rows) {
        // Each row starts again from a file without mail settings, so attributes saved by the row
        // before cannot carry over into its result.
        Write(ParamsWith(""));
        Settings settings = *LoadParams(file(), "unused.wav", prefix);
        settings.smtpSecurity = row.security;
        settings.smtpUsername = row.username;
        settings.smtpPassword = row.password;
        ASSERT_TRUE(SaveParams(file(), settings, prefix));

        const std::string saved = Read();
        // The saved file is parsed rather than searched, so that the attribute comes back with its
        // escapes resolved and its line break intact.
        const XmlDocPtr doc = ParseXml(saved);
        xmlNode* mails = ChildElement(ChildElement(RootElement(doc.get(), "Tamsik"), "params"), "mails");
        const std::string stored = Attribute(mails, "smtppassword").value_or("<missing>");
        if (row.password.empty()) {
            // An empty password leaves the attribute out entirely; nothing is enciphered for it.
            EXPECT_EQ(stored, "<missing>");
        } else {
            EXPECT_EQ(saved.find(row.password), std::string::npos) << saved;
            // A password such as the one with & and < would stand in the file in escaped form,
            // which the plain search above would miss.
            EXPECT_EQ(saved.find(EscapeXmlAttribute(row.password)), std::string::npos) << saved;
            // Deciphering by hand, without LoadParams, pins the stored format and its key. A
            // change made to saving and loading alike would pass the round trip below but break
            // passwords already on disk.
            std::vector<std::uint8_t> record = clsDES().DecodeArray64(stored);
            clsDES().DecryptByte(record, prefix + "mails");
            EXPECT_EQ(std::string(record.begin(), record.end()), row.password)
                << "enciphered under the prefix followed by \"mails\"";
        }

        const std::optional<Settings> reloaded = LoadParams(file(), "unused.wav", prefix);
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(reloaded->smtpSecurity, row.security);
        EXPECT_EQ(reloaded->smtpUsername, row.username);
        EXPECT_EQ(reloaded->smtpPassword, row.password);
        // The wrong prefix must give an empty password, not garbage and not a failed load. The row
        // without a password would prove nothing here, so it is left out.
        if (!row.password.empty()) {
            EXPECT_EQ(LoadParams(file(), "unused.wav", "##other!")->smtpPassword, "")
                << "another installation's prefix reads no password";
        }
    }
}

TEST_F(ParamsFileTest, TheSyncAccountComesBackAndItsPasswordIsNeverStoredInTheClear) {
    // 1 and 1440 are the two ends of the accepted interval. The third row puts markup characters
    // in the address, login and password, which have to survive escaping.
    const SyncAccount rows[] = {
        {"https://rss.example.org/api/greader.php", "lea", "", 30},
        {"http://127.0.0.1:8080/api/greader.php", "Léa", "mot de passe", 1},
        {"https://a.example/api?x=1&y=<2>", "l\"é&a", "Çà&<\"é€ 東京", 1440},
        // Long enough for the Base64 text to break its line.
        {"https://a.example/api", "u", std::string(60, 'x') + "fin", 45},
    };
    // Shorter than the 8 characters the cipher takes, so that the suffix reaches it.
    const std::string prefix = "#K1";
    for (const SyncAccount& row : rows) {
        Write(ParamsWith(""));
        Settings settings = *LoadParams(file(), "unused.wav", prefix);
        settings.syncAccount = row;
        ASSERT_TRUE(SaveParams(file(), settings, prefix));

        const std::string saved = Read();
        const XmlDocPtr doc = ParseXml(saved);
        xmlNode* sync = ChildElement(ChildElement(RootElement(doc.get(), "Tamsik"), "params"), "sync");
        // A missing element ends the test here, before its attributes are read.
        ASSERT_NE(sync, nullptr) << saved;
        // The parser has resolved the escapes, so even the address with & and < compares equal to
        // the original text.
        EXPECT_EQ(Attribute(sync, "url"), row.apiRoot);
        EXPECT_EQ(Attribute(sync, "user"), row.login);
        EXPECT_EQ(Attribute(sync, "interval"), std::to_string(row.intervalMinutes));
        const std::string stored = Attribute(sync, "password").value_or("<missing>");
        if (row.password.empty()) {
            EXPECT_EQ(stored, "<missing>");
        } else {
            EXPECT_EQ(saved.find(row.password), std::string::npos) << saved;
            EXPECT_EQ(saved.find(EscapeXmlAttribute(row.password)), std::string::npos) << saved;
            std::vector<std::uint8_t> record = clsDES().DecodeArray64(stored);
            // DecryptByte works in place, so the second attempt needs its own copy of the
            // enciphered bytes.
            std::vector<std::uint8_t> asMail = record;
            clsDES().DecryptByte(record, prefix + "sync");
            EXPECT_EQ(std::string(record.begin(), record.end()), row.password)
                << "enciphered under the prefix followed by \"sync\"";
            // The mail password and the sync password use different keys under the same prefix, so
            // the mail's key must not open this record.
            clsDES().DecryptByte(asMail, MailPasswordKey(prefix));
            EXPECT_NE(std::string(asMail.begin(), asMail.end()), row.password) << "not under the mail's key";
        }

        const std::optional<Settings> reloaded = LoadParams(file(), "unused.wav", prefix);
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(reloaded->syncAccount, row);
        if (!row.password.empty()) {
            // With another prefix the account itself still loads, which the arrow relies on; only
            // its password is empty.
            EXPECT_EQ(LoadParams(file(), "unused.wav", "##other!")->syncAccount->password, "")
                << "another installation's prefix reads no password";
        }
    }
}

TEST_F(ParamsFileTest, ADeletedSyncAccountLeavesTheFile) {
    // The password here need not decipher: the account loads without it, and the test is about the
    // element going away.
    Write(ParamsWith(R"(<sync url="https://a.example/api" user="lea" password="x" interval="5"/>)"));
    Settings settings = *LoadParams(file(), "unused.wav");
    ASSERT_TRUE(settings.syncAccount);
    // An empty optional means that no account is wanted, so the save has to remove the whole
    // element, not just blank its attributes.
    settings.syncAccount.reset();
    ASSERT_TRUE(SaveParams(file(), settings));
    const std::string saved = Read();
    EXPECT_EQ(saved.find("<sync"), std::string::npos) << saved;
    // The address is searched for on its own too, so a leftover outside a `sync` element would
    // also be found.
    EXPECT_EQ(saved.find("a.example"), std::string::npos) << saved;
    EXPECT_EQ(LoadParams(file(), "unused.wav")->syncAccount, std::nullopt);
}

TEST_F(ParamsFileTest, SecurityAndLoginLeaveTheFileWhenTheUserClearsThem) {
    Write(ParamsWith(R"(<mails smtpserver="s" smtpsecurity="ssl" smtpusername="lea" smtppassword="x"/>)"));
    Settings settings = *LoadParams(file(), "unused.wav", "prefix");
    // The cleared state is stored by removing attributes. Loading reads their absence as no
    // security, no login and no password.
    settings.smtpSecurity = SmtpSecurity::none;
    settings.smtpUsername.clear();
    settings.smtpPassword.clear();
    ASSERT_TRUE(SaveParams(file(), settings, "prefix"));
    const std::string saved = Read();
    // The names are searched for in the whole text, so an attribute left behind with an empty
    // value fails as well.
    for (const char* attribute : {"smtpsecurity", "smtpusername", "smtppassword"}) {
        EXPECT_EQ(saved.find(attribute), std::string::npos) << saved;
    }
}

TEST_F(ParamsFileTest, SavingCreatesWhatTheFileLacks) {
    // This file has neither a `window` nor an `lview`, so the save must build both before it can
    // store a split, a layout or a width.
    Write(ParamsWith(""));
    Settings settings = *LoadParams(file(), "unused.wav");
    settings.splitHorizontal = 321;
    settings.rebarLayout = R"(<Bands count="1" rowCount="1"><Band id="1" data="MenuBar"/></Bands>)";
    settings.columnWidth[kColumnTitle] = 111;
    ASSERT_TRUE(SaveParams(file(), settings));

    const std::optional<Settings> reloaded = LoadParams(file(), "unused.wav");
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->splitHorizontal, 321);
    EXPECT_EQ(reloaded->rebarLayout, settings.rebarLayout);
    // The created `lview` has to name the unchanged columns too: one left out would come back with
    // width 0 instead of 100.
    EXPECT_EQ(reloaded->columnWidth, (Widths{111, 16, 100, 100, 100, 100}));
    EXPECT_EQ(reloaded->windowWidth, 800);
}

TEST_F(ParamsFileTest, SavingReplacesTheStoredBandsButKeepsThemWhenTheLayoutIsNotWellFormed) {
    Write(ParamsWith(R"(<window><rebar><Bands count="2"/></rebar></window>)"));
    Settings settings = *LoadParams(file(), "unused.wav");
    settings.rebarLayout = R"(<Bands count="5"/>)";
    ASSERT_TRUE(SaveParams(file(), settings));
    EXPECT_EQ(LoadParams(file(), "unused.wav")->rebarLayout, R"(<Bands count="5"/>)");

    // Three layouts that cannot be stored: an unclosed element, an empty text and a root other
    // than `Bands`. Each time the layout of the last good save has to remain.
    for (const char* broken : {"<Bands count=\"6\">", "", "<Other/>"}) {
        settings.rebarLayout = broken;
        // Changed along with the layout, to show that a refused layout does not hold back the
        // other settings.
        settings.windowY = 42;
        ASSERT_TRUE(SaveParams(file(), settings));
        const std::optional<Settings> reloaded = LoadParams(file(), "unused.wav");
        EXPECT_EQ(reloaded->rebarLayout, R"(<Bands count="5"/>)") << broken;
        EXPECT_EQ(reloaded->windowY, 42) << "the rest of the save goes on";
    }
}

TEST_F(ParamsFileTest, SavingNeitherAddsNorRemovesColumnsTheFileNames) {
    Write(
        ParamsWith(R"(<lview><hcolumn name="Title" width="300"/><hcolumn name="Other" width="9"/></lview>)"));
    Settings settings = *LoadParams(file(), "unused.wav");
    settings.columnWidth[kColumnTitle] = 310;
    settings.columnWidth[kColumnPublicationDate] = 90; // shown during the run, but the file never named it
    ASSERT_TRUE(SaveParams(file(), settings));
    const std::string saved = Read();
    // The unknown column "Other" keeps its place and width, and no `position` appears, because the
    // order is still the built-in one.
    EXPECT_NE(saved.find(R"(<hcolumn name="Title" width="310"/><hcolumn name="Other" width="9"/></lview>)"),
              std::string::npos);
    // The date's 90 is not stored, so that column reads as 0 again, like the others this file does
    // not name.
    EXPECT_EQ(LoadParams(file(), "unused.wav")->columnWidth, (Widths{310, 16, 0, 0, 0, 0}));
}

TEST_F(ParamsFileTest, SavingAMovedColumnWritesThePlaceOfEveryColumnTheFileNames) {
    Write(ParamsWith(R"(<lview><hcolumn name="Title" width="252"/><hcolumn name="Date" width="60"/>)"
                     R"(<hcolumn name="Downloaded" width="81"/><hcolumn name="Author" width="57"/>)"
                     R"(<hcolumn name="Category" width="67"/></lview>)"));
    Settings settings = *LoadParams(file(), "unused.wav");
    // Read by index: title 4, read mark 5, date 0, downloaded 1, author 2, category 3.
    settings.columnPosition = {4, 5, 0, 1, 2, 3}; // the title and the read mark dragged to the right
    settings.columnWidth[kColumnAuthor] = 0;
    ASSERT_TRUE(SaveParams(file(), settings));
    const std::string saved = Read();
    EXPECT_NE(saved.find(R"(<hcolumn name="Title" width="252" position="4"/>)"), std::string::npos) << saved;
    // A hidden column still gets its place written, so it can return to the same spot when it is
    // shown again.
    EXPECT_NE(saved.find(R"(<hcolumn name="Author" width="0" position="2"/>)"), std::string::npos) << saved;
    const std::optional<Settings> reloaded = LoadParams(file(), "unused.wav");
    // The read mark has no `hcolumn` and its place is never written. It comes back as 5, the one
    // place the five named columns leave free.
    EXPECT_EQ(reloaded->columnPosition, settings.columnPosition);
    EXPECT_EQ(reloaded->columnWidth, (Widths{252, 16, 60, 81, 0, 67}));
}

TEST_F(ParamsFileTest, SavingTheBuiltInOrderAddsNoPlaceButPutsBackThePlacesWritten) {
    Write(ParamsWith(R"(<lview><hcolumn name="Title" width="252"/></lview>)"));
    Settings settings = *LoadParams(file(), "unused.wav");
    ASSERT_TRUE(SaveParams(file(), settings));
    // While the order is the built-in one and the file holds no places, saving adds none.
    EXPECT_EQ(Read().find("position"), std::string::npos);

    Write(ParamsWith(R"(<lview><hcolumn name="Title" width="252" position="3"/></lview>)"));
    settings = *LoadParams(file(), "unused.wav");
    settings.columnPosition = kBuiltInColumnPositions; // moved back during the run
    ASSERT_TRUE(SaveParams(file(), settings));
    // A place already in the file must be rewritten even for the built-in order. If the old 3
    // stayed, the next load would move the title again.
    EXPECT_NE(Read().find(R"(<hcolumn name="Title" width="252" position="0"/>)"), std::string::npos);
    EXPECT_EQ(LoadParams(file(), "unused.wav")->columnPosition, kBuiltInColumnPositions);
}

TEST_F(ParamsFileTest, SavingAMovedColumnIntoAFileWithoutListViewWritesEveryPlace) {
    Write(ParamsWith(""));
    Settings settings = *LoadParams(file(), "unused.wav");
    settings.columnPosition = {0, 1, 5, 2, 3, 4};
    ASSERT_TRUE(SaveParams(file(), settings));
    // The date takes its built-in width of 100, since only the order was changed. The new `lview`
    // needs the places of all the columns a file can name, or the next load could not rebuild this
    // order.
    EXPECT_NE(Read().find(R"(<hcolumn name="Date" width="100" position="5"/>)"), std::string::npos) << Read();
    EXPECT_EQ(LoadParams(file(), "unused.wav")->columnPosition, settings.columnPosition);
}

TEST_F(ParamsFileTest, SavingFailsAndTouchesNothingWhenTheFileOnDiskIsNotASettingsFile) {
    // One text is not well formed; the other is, but has a different root. Both are refused before
    // anything is written.
    for (const std::string& bytes : {std::string("<Tamsik><params>"), std::string("<favoris/>")}) {
        Write(bytes);
        EXPECT_FALSE(SaveParams(file(), Settings{}));
        EXPECT_EQ(Read(), bytes);
    }
    // Creating the file is left to LoadParams: a save needs an existing document to edit, so it
    // fails here and leaves no file behind.
    std::filesystem::remove(file());
    EXPECT_FALSE(SaveParams(file(), Settings{}));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

} // namespace
} // namespace tamsik
