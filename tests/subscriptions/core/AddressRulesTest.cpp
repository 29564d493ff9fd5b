/*
 * Checks the rules that turn a text or a result into an action and a message when a feed is
 * opened. The tables follow an opening in order: what Enter does with the box's text, how a file
 * opens, which address a text leads to, how a download's status is answered, and how the
 * downloaded file's load status is answered. The last two cover the texts offered by the clipboard
 * and the command line. Each table is a struct of inputs and expected results fed to a
 * parameterized test, and the PrintTo overloads make the failures readable. The rules are called
 * as plain functions, so no row depends on another.
 */
#include "subscriptions/core/AddressRules.h"

#include <ostream>

#include <gtest/gtest.h>

#include "subscriptions/core/DownloadFailure.h"
#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/core/FeedDocument.h"

namespace tamsik {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace nested in the type's own. The printers for the tested types therefore stand here,
// outside the unnamed namespace, while those for the row structs sit beside their structs inside
// it. Moved inside, this one would no longer be found and failures would fall back to a generic
// dump.
void PrintTo(const OpeningMessage& message, std::ostream* out) {
    *out << "{" << message.title << ", " << message.text << ", icon " << static_cast<int>(message.icon)
         << (message.yesNo ? ", yes/no}" : "}");
}

// The message is optional, so it goes through PrintToString, which copes with an absent value and
// calls the OpeningMessage printer above for a present one.
void PrintTo(const FileOutcome& outcome, std::ostream* out) {
    *out << (outcome.showFeed ? "show feed " : "no feed ") << ::testing::PrintToString(outcome.message);
}

void PrintTo(const DownloadOutcome& outcome, std::ostream* out) {
    *out << "action " << static_cast<int>(outcome.action) << " " << ::testing::PrintToString(outcome.message);
}

void PrintTo(const LoadedOutcome& outcome, std::ostream* out) {
    *out << "action " << static_cast<int>(outcome.action) << " " << ::testing::PrintToString(outcome.message);
}

namespace {

// Builds the expected message from the common title and icon, leaving a row to give only its text.
// yesNo is true just for the row that offers the browser.
OpeningMessage Warning(std::string_view text, bool yesNo = false) {
    return {"Avertissement", std::string(text), MessageIcon::Warning, yesNo};
}

// --- Enter --------------------------------------------------------------------------------------

struct EnterRow {
    const char* text;
    EnterAction action;
};

void PrintTo(const EnterRow& row, std::ostream* out) {
    *out << '"' << row.text << '"';
}

class EnterInTheAddressBox : public ::testing::TestWithParam<EnterRow> {};

TEST_P(EnterInTheAddressBox, LoadsAnAddressOrAFeedTextAndOpensAnythingElseAsAFile) {
    EXPECT_EQ(EnterActionFor(GetParam().text), GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EnterInTheAddressBox,
    ::testing::Values(EnterRow{"http://h.example/rss.xml", EnterAction::LoadAddress},
                      EnterRow{"http://", EnterAction::LoadAddress},
                      EnterRow{"https://h.example/rss.xml", EnterAction::LoadAddress},
                      EnterRow{"feed://h.example/rss.xml", EnterAction::LoadAddress},
                      EnterRow{"feed:h.example/rss.xml", EnterAction::LoadAddress},
                      EnterRow{"feed:https://h.example/rss.xml", EnterAction::LoadAddress},
                      EnterRow{"feed:", EnterAction::LoadAddress},
                      // Prefixes are exact and case-sensitive.
                      EnterRow{"HTTP://h.example/rss.xml", EnterAction::OpenFile},
                      EnterRow{"Http://h.example/rss.xml", EnterAction::OpenFile},
                      EnterRow{"HTTPS://h.example/rss.xml", EnterAction::OpenFile},
                      EnterRow{"FEED:h.example/rss.xml", EnterAction::OpenFile},
                      EnterRow{" http://h.example/rss.xml", EnterAction::OpenFile},
                      EnterRow{"http:/h.example", EnterAction::OpenFile},
                      EnterRow{"https:/h.example", EnterAction::OpenFile},
                      EnterRow{"http", EnterAction::OpenFile},
                      EnterRow{"ftp://h.example/rss.xml", EnterAction::OpenFile},
                      EnterRow{"file:///tmp/a.xml", EnterAction::OpenFile},
                      EnterRow{"/home/u/a.xml", EnterAction::OpenFile},
                      EnterRow{"C:\\a.xml", EnterAction::OpenFile}, EnterRow{"", EnterAction::OpenFile}));

struct FileRow {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique there and hold only ASCII letters, digits and underscores.
    const char* name;
    bool exists;
    // Has no influence on the outcome when exists is false.
    FeedLoad loadStatus;
    FileOutcome outcome;
};

void PrintTo(const FileRow& row, std::ostream* out) {
    *out << row.name;
}

class AFileTypedIntoTheBox : public ::testing::TestWithParam<FileRow> {};

TEST_P(AFileTypedIntoTheBox, IsShownOnlyWhenItExistsAndLoads) {
    EXPECT_EQ(OpenedFileOutcome(GetParam().exists, GetParam().loadStatus), GetParam().outcome);
}

// Every load failure in the table gives the same message here, unlike a downloaded file, whose
// answer depends on the status. The "missing" row deliberately pairs exists = false with
// FeedLoad::Loaded: the missing file must win, giving no feed and kMissingFile, even though the
// status alone would show a feed.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AFileTypedIntoTheBox,
    ::testing::Values(
        FileRow{"loaded", true, FeedLoad::Loaded, {true, std::nullopt}},
        FileRow{"html_page", true, FeedLoad::NotAFeed, {false, Warning(address_rules::kLoadError)}},
        FileRow{
            "unsupported_rss", true, FeedLoad::UnsupportedRss, {false, Warning(address_rules::kLoadError)}},
        FileRow{"unknown_format", true, FeedLoad::UnknownFormat, {false, Warning(address_rules::kLoadError)}},
        FileRow{"unreadable", true, FeedLoad::Unreadable, {false, Warning(address_rules::kLoadError)}},
        FileRow{"missing", false, FeedLoad::Loaded, {false, Warning(address_rules::kMissingFile)}}),
    [](const auto& row) { return std::string(row.param.name); });

// The file rows above compare against these same constants, so they would still pass if a wording
// changed. Spelling the texts out here is what catches such a change.
TEST(OpeningMessages, KeepTheirExactWording) {
    EXPECT_EQ(address_rules::kLoadError, "Erreur lors du chargement du canal RSS");
    EXPECT_EQ(address_rules::kMissingFile, "Le fichier que vous tentez d'ouvrir n'existe pas");
    EXPECT_EQ(address_rules::kOfferBrowser,
              "La ressource spécifiée n'est pas un fichier RSS valide, voulez-vous "
              "essayer d'ouvrir le fichier dans le navigateur ?");
}

// --- LoadFile -----------------------------------------------------------------------------------

struct LoadFileRow {
    const char* text;
    LoadFileAction action;
    const char* address; // downloaded, or the refused text
};

void PrintTo(const LoadFileRow& row, std::ostream* out) {
    *out << '"' << row.text << '"';
}

class LoadFileOnTheBoxText : public ::testing::TestWithParam<LoadFileRow> {};

// The address is checked for both actions: for a download it is what gets fetched, for a refusal
// it is the text shown to the user.
TEST_P(LoadFileOnTheBoxText, DownloadsTheAddressTheTextNamesOrRefusesIt) {
    const LoadFileTarget target = LoadFileTargetFor(GetParam().text);
    EXPECT_EQ(target.action, GetParam().action);
    EXPECT_EQ(target.address, GetParam().address);
    if (GetParam().action == LoadFileAction::Download) {
        // A download must carry no message; a refusal must carry one.
        EXPECT_EQ(target.message, std::nullopt);
    } else {
        // Compares with the function's own result, so this proves which text is refused but not
        // how the message is worded. The RefusedFeedMessage test below holds the wording.
        EXPECT_EQ(target.message, RefusedFeedMessage(GetParam().address));
    }
}

constexpr LoadFileAction kDownload = LoadFileAction::Download;
constexpr LoadFileAction kRefuse = LoadFileAction::Refuse;

INSTANTIATE_TEST_SUITE_P(
    Texts, LoadFileOnTheBoxText,
    ::testing::Values(
        // Step 3: an address is downloaded as it is.
        LoadFileRow{"http://h.example/p/rss.xml", kDownload, "http://h.example/p/rss.xml"},
        LoadFileRow{"https://h.example/p/rss.xml", kDownload, "https://h.example/p/rss.xml"},
        LoadFileRow{"http://h.example/a?x=feed://b", kDownload, "http://h.example/a?x=feed://b"},
        // Steps 4 and 7: feed://H/P and feed:H/P fetch http://H/P.
        LoadFileRow{"feed://h.example/p/rss.xml", kDownload, "http://h.example/p/rss.xml"},
        LoadFileRow{"feed:h.example/p/rss.xml", kDownload, "http://h.example/p/rss.xml"},
        LoadFileRow{"feed:", kDownload, "http://"}, LoadFileRow{"feed://", kDownload, "http://"},
        // Step 5: the address after "feed:" (and after "feed://").
        LoadFileRow{"feed:http://h.example/p/rss.xml", kDownload, "http://h.example/p/rss.xml"},
        LoadFileRow{"feed:https://h.example/p/rss.xml", kDownload, "https://h.example/p/rss.xml"},
        LoadFileRow{"feed://http://h.example/p", kDownload, "http://h.example/p"},
        LoadFileRow{"feed://https://h.example/p", kDownload, "https://h.example/p"},
        // Step 6: any other text holding "//" is refused, the message showing R.
        LoadFileRow{"feed:ftp://h.example/p", kRefuse, "ftp://h.example/p"},
        LoadFileRow{"feed:HTTP://h.example/p", kRefuse, "HTTP://h.example/p"},
        LoadFileRow{"feed:HTTPS://h.example/p", kRefuse, "HTTPS://h.example/p"},
        LoadFileRow{"feed:h.example//p", kRefuse, "h.example//p"},
        LoadFileRow{"feed:////h.example/p", kRefuse, "//h.example/p"},
        LoadFileRow{"feed://ftp://h.example/p", kRefuse, "ftp://h.example/p"},
        // Neither an address nor a feed: text (the box edited before a retry) is refused as it is.
        LoadFileRow{"HTTP://h.example/p", kRefuse, "HTTP://h.example/p"},
        LoadFileRow{"/home/u/a.xml", kRefuse, "/home/u/a.xml"}));

// The literal holds CR LF pairs, not bare line feeds, and the text is appended without quotes or a
// final full stop.
TEST(RefusedFeedMessage, IsTheErrorFollowedByTwoCrLfAndTheRefusedText) {
    const OpeningMessage message = RefusedFeedMessage("ftp://h.example/p");
    EXPECT_EQ(message.title, "Erreur");
    EXPECT_EQ(message.text, "Impossible d'ouvrir le flux spécifié :\r\n\r\nftp://h.example/p");
    EXPECT_EQ(message.icon, MessageIcon::Warning);
    EXPECT_FALSE(message.yesNo);
}

// --- The end of a download ----------------------------------------------------------------------

struct DownloadRow {
    const char* name;
    DownloadStatus status;
    DownloadOutcome outcome;
    // The address asked for, the host met and the TLS layer's reason. Rows that leave it out get
    // this one, which is why their messages name flux.example; rows about another host, a missing
    // host or a certificate give their own.
    DownloadFailure failure = {"http://flux.example/rss.xml", "flux.example", ""};
};

// Several rows share a status, such as the ConnectionFailed ones, so the row's name, not this
// text, tells them apart.
void PrintTo(const DownloadRow& row, std::ostream* out) {
    *out << "status " << DownloadStatusNumber(row.status);
}

class TheEndOfADownload : public ::testing::TestWithParam<DownloadRow> {};

TEST_P(TheEndOfADownload, LoadsAsksForCredentialsOrShowsTheMessageOfItsStatus) {
    EXPECT_EQ(DownloadOutcomeFor(GetParam().status, GetParam().failure), GetParam().outcome);
}

// Takes the number as text so that a row states the exact characters shown, the sign of "-1"
// included.
OpeningMessage Unhandled(const char* number) {
    return {"Tamsik", std::string("Cas non géré actuellement : ") + number, MessageIcon::None, false};
}

// Fixes the title to "Erreur". The not_found row builds its message in full because its title is
// "Erreur 404".
DownloadOutcome Error(const std::string& text) {
    return {DownloadAction::ShowMessage, OpeningMessage{"Erreur", text, MessageIcon::Warning, false}};
}

// Only Complete and CredentialsNeeded come without a message. In the others, the parts of the
// failure that are empty must vanish with the words around them: with the host "flux.example" the
// text reads "au serveur flux.example a échoué", with none it reads "au serveur a échoué", without
// a double space. Likewise the " : " before a certificate's reason appears only when there is a
// reason. In the redirect row the address and the host differ, which proves that the name comes
// from the host and is not cut out of the address.
INSTANTIATE_TEST_SUITE_P(
    Statuses, TheEndOfADownload,
    ::testing::Values(
        DownloadRow{"complete", DownloadStatus::Complete, {DownloadAction::LoadDownloadedFile, std::nullopt}},
        DownloadRow{"host_not_found", DownloadStatus::HostNotFound,
                    Error("L'hôte sur lequel se trouve le fichier n'a pas été trouvé sur le serveur")},
        DownloadRow{"credentials_needed",
                    DownloadStatus::CredentialsNeeded,
                    {DownloadAction::AskCredentials, std::nullopt}},
        DownloadRow{"not_found",
                    DownloadStatus::NotFound,
                    {DownloadAction::ShowMessage,
                     OpeningMessage{"Erreur 404", "Le fichier n'a pas été trouvé sur le serveur",
                                    MessageIcon::Warning, false}}},
        // The failures the downloader finds itself name the host they met.
        DownloadRow{"timed_out", DownloadStatus::TimedOut,
                    Error("Le serveur flux.example n'a pas répondu à temps")},
        DownloadRow{"too_large", DownloadStatus::TooLarge,
                    Error("Le fichier envoyé par le serveur flux.example dépasse la taille autorisée")},
        DownloadRow{"too_many_redirects", DownloadStatus::TooManyRedirects,
                    Error("Le serveur flux.example redirige vers d'autres adresses trop de fois de suite")},
        DownloadRow{"redirect_refused", DownloadStatus::RedirectRefused,
                    Error("Le serveur flux.example redirige vers une adresse non sécurisée ou qui n'est pas "
                          "une adresse web")},
        DownloadRow{"connection_failed", DownloadStatus::ConnectionFailed,
                    Error("La connexion au serveur flux.example a échoué")},
        DownloadRow{"network_error", DownloadStatus::NetworkError,
                    Error("La réponse du serveur flux.example est illisible")},
        DownloadRow{
            "header_too_large", DownloadStatus::HeaderTooLarge,
            Error("Les en-têtes de la réponse du serveur flux.example dépassent la taille autorisée")},
        // The host a redirect led to is the one named.
        DownloadRow{"connection_failed_after_a_redirect",
                    DownloadStatus::ConnectionFailed,
                    Error("La connexion au serveur miroir.example a échoué"),
                    {"http://flux.example/rss.xml", "miroir.example", ""}},
        // An address that is none has no host: the address is named.
        DownloadRow{"unsupported_address",
                    DownloadStatus::UnsupportedAddress,
                    Error("L'adresse http:// n'est pas une adresse web valide"),
                    {"http://", "", ""}},
        DownloadRow{"unsupported_empty_address",
                    DownloadStatus::UnsupportedAddress,
                    Error("L'adresse n'est pas une adresse web valide"),
                    {"", "", ""}},
        DownloadRow{"connection_failed_without_a_host",
                    DownloadStatus::ConnectionFailed,
                    Error("La connexion au serveur a échoué"),
                    {"", "", ""}},
        // The certificate's refusal is told in the TLS layer's words.
        DownloadRow{"certificate_not_trusted",
                    DownloadStatus::CertificateNotTrusted,
                    Error("Le certificat du serveur flux.example n'est pas reconnu : The certificate is "
                          "self-signed, and untrusted"),
                    {"https://flux.example/rss.xml", "flux.example",
                     "The certificate is self-signed, and untrusted"}},
        DownloadRow{"certificate_not_trusted_without_a_reason",
                    DownloadStatus::CertificateNotTrusted,
                    Error("Le certificat du serveur flux.example n'est pas reconnu"),
                    {"https://flux.example/rss.xml", "flux.example", ""}},
        // A TLS reason given with another status is no part of its message.
        DownloadRow{"connection_failed_with_a_tls_reason",
                    DownloadStatus::ConnectionFailed,
                    Error("La connexion au serveur flux.example a échoué"),
                    {"https://flux.example/rss.xml", "flux.example", "handshake failure"}},
        // HTTP statuses without a name, and the statuses that no opening should meet, show their number.
        DownloadRow{"http_403", DownloadStatusFromHttp(403), {DownloadAction::ShowMessage, Unhandled("403")}},
        DownloadRow{"http_500", DownloadStatusFromHttp(500), {DownloadAction::ShowMessage, Unhandled("500")}},
        DownloadRow{"http_201", DownloadStatusFromHttp(201), {DownloadAction::ShowMessage, Unhandled("201")}},
        DownloadRow{
            "not_modified", DownloadStatus::NotModified, {DownloadAction::ShowMessage, Unhandled("304")}},
        DownloadRow{"target_not_writable",
                    DownloadStatus::TargetNotWritable,
                    {DownloadAction::ShowMessage, Unhandled("25")}},
        DownloadRow{"zero", static_cast<DownloadStatus>(0), {DownloadAction::ShowMessage, Unhandled("0")}},
        DownloadRow{
            "minus_one", static_cast<DownloadStatus>(-1), {DownloadAction::ShowMessage, Unhandled("-1")}}),
    [](const auto& row) { return std::string(row.param.name); });

// HostNotFound and NotFound do have messages in the table above, yet this function must return
// nothing for them. DownloadOutcomeFor therefore cannot rely on it alone, and a status added here
// would get a text from two places. The numeric status is streamed because the loop has no row
// name to identify a failure.
TEST(DownloadFailureMessage, IsGivenOnlyForTheFailuresTheDownloaderFindsItself) {
    const DownloadFailure failure{"http://flux.example/rss.xml", "flux.example", ""};
    for (const DownloadStatus status :
         {DownloadStatus::Complete, DownloadStatus::HostNotFound, DownloadStatus::CredentialsNeeded,
          DownloadStatus::NotFound, DownloadStatus::NotModified, DownloadStatus::TargetNotWritable,
          DownloadStatusFromHttp(500)}) {
        EXPECT_EQ(DownloadFailureMessage(status, failure), std::nullopt) << DownloadStatusNumber(status);
    }
}

struct LoadedRow {
    FeedLoad status;
    LoadedOutcome outcome;
};

// This table has no name generator, so its tests are numbered by position and the printed status
// is what identifies a failing row.
void PrintTo(const LoadedRow& row, std::ostream* out) {
    *out << "load status " << static_cast<int>(row.status);
}

class ADownloadedFile : public ::testing::TestWithParam<LoadedRow> {};

TEST_P(ADownloadedFile, IsShownOfferedToTheBrowserOrAnsweredByItsLoadStatus) {
    EXPECT_EQ(LoadedAddressOutcome(GetParam().status), GetParam().outcome);
}

// NotAFeed is the one status that asks a question, hence yesNo = true: the page may be of use in
// the browser. Both unsupported versions share one text although one is RSS and the other Atom.
// TooLarge, Unreadable and a value outside the named ones, here -1, give the general loading
// error, so an unexpected status still ends in a message and not in a shown feed.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ADownloadedFile,
    ::testing::Values(
        LoadedRow{FeedLoad::Loaded, {LoadedAction::ShowFeed, std::nullopt}},
        LoadedRow{FeedLoad::FileNotFound,
                  {LoadedAction::ShowMessage, Warning("Impossible de trouver le fichier")}},
        LoadedRow{
            FeedLoad::NotAFeed,
            {LoadedAction::OfferPage, Warning("La ressource spécifiée n'est pas un fichier RSS valide, "
                                              "voulez-vous essayer d'ouvrir le fichier dans le navigateur ?",
                                              true)}},
        LoadedRow{FeedLoad::UnsupportedRss,
                  {LoadedAction::ShowMessage, Warning("La version du fichier RSS n'est pas supportée")}},
        LoadedRow{FeedLoad::UnsupportedAtom,
                  {LoadedAction::ShowMessage, Warning("La version du fichier RSS n'est pas supportée")}},
        LoadedRow{FeedLoad::UnknownFormat,
                  {LoadedAction::ShowMessage, Warning("Format du fichier RSS inconnu")}},
        LoadedRow{FeedLoad::TooLarge,
                  {LoadedAction::ShowMessage, Warning("Erreur lors du chargement du canal RSS")}},
        LoadedRow{FeedLoad::Unreadable,
                  {LoadedAction::ShowMessage, Warning("Erreur lors du chargement du canal RSS")}},
        LoadedRow{static_cast<FeedLoad>(-1),
                  {LoadedAction::ShowMessage, Warning("Erreur lors du chargement du canal RSS")}}));

// --- The clipboard and the command line ---------------------------------------------------------

struct ClipboardRow {
    const char* clipboard;
    // nullopt means that the clipboard offers nothing for the box, which differs from offering an
    // empty text.
    std::optional<std::string> taken;
};

void PrintTo(const ClipboardRow& row, std::ostream* out) {
    *out << '"' << row.clipboard << '"';
}

class TheClipboardOnFocus : public ::testing::TestWithParam<ClipboardRow> {};

TEST_P(TheClipboardOnFocus, GivesTheBoxOnlyAnAddress) {
    EXPECT_EQ(AddressFromClipboard(GetParam().clipboard), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TheClipboardOnFocus,
    ::testing::Values(ClipboardRow{"http://h.example/rss.xml", "http://h.example/rss.xml"},
                      ClipboardRow{"https://h.example/rss.xml", "https://h.example/rss.xml"},
                      ClipboardRow{"http://", "http://"},
                      ClipboardRow{"http://h.example/a b\nc", "http://h.example/a b\nc"},
                      ClipboardRow{"HTTP://h.example/rss.xml", std::nullopt},
                      ClipboardRow{"feed://h.example/rss.xml", std::nullopt},
                      ClipboardRow{" http://h.example/rss.xml", std::nullopt},
                      ClipboardRow{"un texte copié", std::nullopt}, ClipboardRow{"", std::nullopt}));

struct CommandLineRow {
    const char* commandLine;
    // For an address this equals the command line; for anything else it is the text without its
    // two outer characters.
    const char* boxText;
};

void PrintTo(const CommandLineRow& row, std::ostream* out) {
    *out << row.commandLine;
}

class TheCommandLineText : public ::testing::TestWithParam<CommandLineRow> {};

TEST_P(TheCommandLineText, GoesIntoTheBoxAsAnAddressOrAsAPathWithoutItsQuotes) {
    EXPECT_EQ(BoxTextFromCommandLine(GetParam().commandLine), GetParam().boxText);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TheCommandLineText,
    ::testing::Values(CommandLineRow{"http://h.example/rss.xml", "http://h.example/rss.xml"},
                      CommandLineRow{"https://h.example/rss.xml", "https://h.example/rss.xml"},
                      CommandLineRow{"feed://h.example/rss.xml", "feed://h.example/rss.xml"},
                      CommandLineRow{"feed:https://h.example/rss.xml", "feed:https://h.example/rss.xml"},
                      CommandLineRow{"\"/home/u/mes flux/a.xml\"", "/home/u/mes flux/a.xml"},
                      // Without quotes a path loses its first and last character.
                      CommandLineRow{"C:\\a.xml", ":\\a.xm"},
                      CommandLineRow{"\"HTTP://h.example/rss.xml\"", "HTTP://h.example/rss.xml"},
                      CommandLineRow{"\"\"", ""}, CommandLineRow{"x", ""}, CommandLineRow{"", ""}));

} // namespace
} // namespace tamsik
