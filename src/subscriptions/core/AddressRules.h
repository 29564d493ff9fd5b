#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "subscriptions/core/DownloadFailure.h"
#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/core/FeedLoad.h"

namespace tamsik {

// What the program does with the text of the address box, a `feed:` link, the clipboard and the
// command line when the user opens a feed, and how it answers the end of a download and of a
// load. Pure decisions: the caller downloads, copies, loads and shows the messages.
//
// Prefixes are compared exactly, case included ("HTTP://" is not an address). "https://" counts
// as "http://" everywhere: nearly every feed is served over TLS today.
namespace address_rules {

inline constexpr std::string_view kHttpPrefix = "http://";
inline constexpr std::string_view kHttpsPrefix = "https://";
inline constexpr std::string_view kFeedPrefix = "feed:";

// Message titles.
inline constexpr std::string_view kWarningTitle = "Avertissement";
inline constexpr std::string_view kErrorTitle = "Erreur";
inline constexpr std::string_view kNotFoundTitle = "Erreur 404";
inline constexpr std::string_view kApplicationTitle = "Tamsik";

// Message texts.
inline constexpr std::string_view kLoadError = "Erreur lors du chargement du canal RSS";
inline constexpr std::string_view kMissingFile = "Le fichier que vous tentez d'ouvrir n'existe pas";
// Followed by two line breaks (CR LF each) and the refused address.
inline constexpr std::string_view kRefusedFeed = "Impossible d'ouvrir le flux spécifié :";
inline constexpr std::string_view kHostNotFound =
    "L'hôte sur lequel se trouve le fichier n'a pas été trouvé sur le serveur";
inline constexpr std::string_view kFileNotFoundOnServer = "Le fichier n'a pas été trouvé sur le serveur";
// The failures the downloader finds itself: each text puts the host (or, for an address that is
// none, the address) between its two parts.
inline constexpr std::pair<std::string_view, std::string_view> kTimedOut = {"Le serveur ",
                                                                            " n'a pas répondu à temps"};
inline constexpr std::pair<std::string_view, std::string_view> kTooLarge = {
    "Le fichier envoyé par le serveur ", " dépasse la taille autorisée"};
inline constexpr std::pair<std::string_view, std::string_view> kTooManyRedirects = {
    "Le serveur ", " redirige vers d'autres adresses trop de fois de suite"};
inline constexpr std::pair<std::string_view, std::string_view> kRedirectRefused = {
    "Le serveur ", " redirige vers une adresse non sécurisée ou qui n'est pas une adresse web"};
inline constexpr std::pair<std::string_view, std::string_view> kConnectionFailed = {
    "La connexion au serveur ", " a échoué"};
inline constexpr std::pair<std::string_view, std::string_view> kUnsupportedAddress = {
    "L'adresse ", " n'est pas une adresse web valide"};
inline constexpr std::pair<std::string_view, std::string_view> kNetworkError = {"La réponse du serveur ",
                                                                                " est illisible"};
inline constexpr std::pair<std::string_view, std::string_view> kHeaderTooLarge = {
    "Les en-têtes de la réponse du serveur ", " dépassent la taille autorisée"};
// Followed by " : " and the TLS layer's reason, when there is one.
inline constexpr std::pair<std::string_view, std::string_view> kCertificateNotTrusted = {
    "Le certificat du serveur ", " n'est pas reconnu"};
// Followed by the download status in decimal.
inline constexpr std::string_view kUnhandledStatus = "Cas non géré actuellement : ";
inline constexpr std::string_view kCannotFindFile = "Impossible de trouver le fichier";
inline constexpr std::string_view kUnsupportedVersion = "La version du fichier RSS n'est pas supportée";
inline constexpr std::string_view kUnknownFormat = "Format du fichier RSS inconnu";
inline constexpr std::string_view kOfferBrowser =
    "La ressource spécifiée n'est pas un fichier RSS valide, "
    "voulez-vous essayer d'ouvrir le fichier dans le navigateur ?";

} // namespace address_rules

// True when `text` begins with "http://" or "https://".
bool IsWebAddress(std::string_view text);

// --- Enter in the address box -------------------------------------------------------------------

enum class EnterAction {
    // Empty the credentials and run `LoadFile` on the box's text.
    LoadAddress,
    // The text is a file path: save the feed on display, then open the file (see OpenedFileOutcome).
    OpenFile,
};
EnterAction EnterActionFor(std::string_view boxText);

enum class MessageIcon { None, Warning, Question };

// One message box: its title, its text, its icon; `yesNo` asks a question with Yes and No
// buttons instead of showing OK.
struct OpeningMessage {
    std::string title;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    bool yesNo = false;

    bool operator==(const OpeningMessage&) const = default;
};

// A file path typed into the box, once the file has been copied over `tmp.xml` and loaded (when
// it exists): the feed is shown, or the message is.
struct FileOutcome {
    bool showFeed = false;
    std::optional<OpeningMessage> message;

    bool operator==(const FileOutcome&) const = default;
};
FileOutcome OpenedFileOutcome(bool fileExists, FeedLoad loadStatus);

// --- LoadFile -----------------------------------------------------------------------------------

enum class LoadFileAction {
    // Download `address` into `tmp.xml`.
    Download,
    // Download nothing; show `message` (the progress bar stays until the next download ends).
    Refuse,
};
struct LoadFileTarget {
    LoadFileAction action = LoadFileAction::Refuse;
    std::string address; // the address to download, or the refused text the message shows
    std::optional<OpeningMessage> message;

    bool operator==(const LoadFileTarget&) const = default;
};

// What `LoadFile` downloads for the box's text. "feed://H/P" and "feed:H/P" fetch "http://H/P";
// "feed:http://H/P" and "feed:https://H/P" fetch the address after "feed:"; any other "feed:"
// text holding "//" is refused. A text that is neither an address nor a `feed:` text (the box
// edited while a download ran, before the login dialog retries it) is refused as it is rather
// than fetched as a mangled address.
LoadFileTarget LoadFileTargetFor(std::string_view boxText);

// "Impossible d'ouvrir le flux spécifié :", two CR LF line breaks, then `refused`; title "Erreur".
OpeningMessage RefusedFeedMessage(std::string_view refused);

// --- The end of an address download -------------------------------------------------------------

enum class DownloadAction {
    // Complete: save the feed on display unless it came from `tmp.xml`, then load `tmp.xml` and
    // act on LoadedAddressOutcome.
    LoadDownloadedFile,
    // CredentialsNeeded: open the login dialog; its OK button retries `LoadFile`.
    AskCredentials,
    // Any other status: show `message`.
    ShowMessage,
};
struct DownloadOutcome {
    DownloadAction action = DownloadAction::ShowMessage;
    std::optional<OpeningMessage> message;

    bool operator==(const DownloadOutcome&) const = default;
};
// `failure` names what the message of a failure the downloader found itself shows.
DownloadOutcome DownloadOutcomeFor(DownloadStatus downloadStatus, const DownloadFailure& failure);

// The message of a failure the downloader found itself (a time-out, a limit, a redirect, the
// connection, the certificate, ...), titled "Erreur" with the warning icon and naming the host;
// nothing for the statuses of the server's own answer, which callers answer each in their way.
std::optional<OpeningMessage> DownloadFailureMessage(DownloadStatus downloadStatus,
                                                     const DownloadFailure& failure);

enum class LoadedAction {
    // Loaded: the feed may be subscribed; enable "ajouter" and show the feed.
    ShowFeed,
    // NotAFeed: an HTML page; look for the feeds it announces, else ask `message` (Yes opens the
    // box's text in the browser pane).
    OfferPage,
    // Any other status: show `message`.
    ShowMessage,
};
struct LoadedOutcome {
    LoadedAction action = LoadedAction::ShowMessage;
    std::optional<OpeningMessage> message;

    bool operator==(const LoadedOutcome&) const = default;
};
LoadedOutcome LoadedAddressOutcome(FeedLoad loadStatus);

// --- The clipboard and the command line ---------------------------------------------------------

// The text the address box takes from the clipboard when it gets the focus, if any; when there is
// one, the caller also replaces the clipboard's text by an empty text.
std::optional<std::string> AddressFromClipboard(std::string_view clipboardText);

// The text the address box takes for the command-line text: an address or a `feed:` text as it
// is; anything else is a file path between quotes, given without its first and last character
// (so a path without quotes loses two of its own). Shorter than two characters gives "".
std::string BoxTextFromCommandLine(std::string_view commandLine);

} // namespace tamsik
