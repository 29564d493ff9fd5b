#include "subscriptions/core/AddressRules.h"

#include <string>

#include "subscriptions/core/DownloadFailure.h"
#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/core/FeedDocument.h"

namespace tamsik {

using namespace address_rules;

namespace {

OpeningMessage Warning(std::string_view text) {
    return {std::string(kWarningTitle), std::string(text), MessageIcon::Warning, false};
}

using HostText = std::pair<std::string_view, std::string_view>;

// The text of each failure the downloader finds itself; nothing for the others.
std::optional<HostText> FailureText(DownloadStatus downloadStatus) {
    switch (downloadStatus) {
    case DownloadStatus::TimedOut:
        return kTimedOut;
    case DownloadStatus::TooLarge:
        return kTooLarge;
    case DownloadStatus::TooManyRedirects:
        return kTooManyRedirects;
    case DownloadStatus::RedirectRefused:
        return kRedirectRefused;
    case DownloadStatus::ConnectionFailed:
        return kConnectionFailed;
    case DownloadStatus::UnsupportedAddress:
        return kUnsupportedAddress;
    case DownloadStatus::NetworkError:
        return kNetworkError;
    case DownloadStatus::HeaderTooLarge:
        return kHeaderTooLarge;
    case DownloadStatus::CertificateNotTrusted:
        return kCertificateNotTrusted;
    case DownloadStatus::Complete:
    case DownloadStatus::HostNotFound:
    case DownloadStatus::CredentialsNeeded:
    case DownloadStatus::NotFound:
    case DownloadStatus::NotModified:
    case DownloadStatus::TargetNotWritable:
        break;
    }
    // Those above, and the HTTP statuses.
    return std::nullopt;
}

} // namespace

bool IsWebAddress(std::string_view text) {
    return text.starts_with(kHttpPrefix) || text.starts_with(kHttpsPrefix);
}

EnterAction EnterActionFor(std::string_view boxText) {
    return IsWebAddress(boxText) || boxText.starts_with(kFeedPrefix) ? EnterAction::LoadAddress
                                                                     : EnterAction::OpenFile;
}

FileOutcome OpenedFileOutcome(bool fileExists, FeedLoad loadStatus) {
    if (!fileExists) {
        return {false, Warning(kMissingFile)};
    }
    if (loadStatus == FeedLoad::Loaded) {
        return {true, std::nullopt};
    }
    return {false, Warning(kLoadError)};
}

OpeningMessage RefusedFeedMessage(std::string_view refused) {
    std::string text(kRefusedFeed);
    text += "\r\n\r\n";
    text += refused;
    return {std::string(kErrorTitle), std::move(text), MessageIcon::Warning, false};
}

LoadFileTarget LoadFileTargetFor(std::string_view boxText) {
    // 1. An address is downloaded as it is.
    if (IsWebAddress(boxText)) {
        return {LoadFileAction::Download, std::string(boxText), std::nullopt};
    }
    if (!boxText.starts_with(kFeedPrefix)) {
        return {LoadFileAction::Refuse, std::string(boxText), RefusedFeedMessage(boxText)};
    }
    // 2. R: the text after "feed:", and after the "//" of "feed://".
    std::string_view rest = boxText.substr(kFeedPrefix.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
    }
    // 3. "feed:http://H/P" and "feed:https://H/P" name the address themselves.
    if (IsWebAddress(rest)) {
        return {LoadFileAction::Download, std::string(rest), std::nullopt};
    }
    // 4. Any other scheme ("feed:ftp://...", "feed:HTTP://...") is refused.
    if (rest.find("//") != std::string_view::npos) {
        return {LoadFileAction::Refuse, std::string(rest), RefusedFeedMessage(rest)};
    }
    // 5. "feed:H/P" names a host and a path.
    return {LoadFileAction::Download, std::string(kHttpPrefix) + std::string(rest), std::nullopt};
}

DownloadOutcome DownloadOutcomeFor(DownloadStatus downloadStatus, const DownloadFailure& failure) {
    if (downloadStatus == DownloadStatus::Complete) {
        return {DownloadAction::LoadDownloadedFile, std::nullopt};
    }
    if (downloadStatus == DownloadStatus::HostNotFound) {
        return {DownloadAction::ShowMessage,
                OpeningMessage{std::string(kErrorTitle), std::string(kHostNotFound), MessageIcon::Warning}};
    }
    if (downloadStatus == DownloadStatus::CredentialsNeeded) {
        return {DownloadAction::AskCredentials, std::nullopt};
    }
    if (downloadStatus == DownloadStatus::NotFound) {
        return {DownloadAction::ShowMessage,
                OpeningMessage{std::string(kNotFoundTitle), std::string(kFileNotFoundOnServer),
                               MessageIcon::Warning}};
    }
    if (std::optional<OpeningMessage> message = DownloadFailureMessage(downloadStatus, failure)) {
        return {DownloadAction::ShowMessage, std::move(message)};
    }
    // The HTTP failures without a name, and the statuses without a message of their own.
    return {
        DownloadAction::ShowMessage,
        OpeningMessage{std::string(kApplicationTitle),
                       std::string(kUnhandledStatus) + std::to_string(DownloadStatusNumber(downloadStatus)),
                       MessageIcon::None}};
}

std::optional<OpeningMessage> DownloadFailureMessage(DownloadStatus downloadStatus,
                                                     const DownloadFailure& failure) {
    const std::optional<HostText> parts = FailureText(downloadStatus);
    if (!parts) {
        return std::nullopt;
    }
    // Such an address has no host to name.
    const std::string_view named =
        downloadStatus == DownloadStatus::UnsupportedAddress ? failure.address : failure.host;
    std::string text(parts->first);
    if (named.empty()) {
        // Without a name the sentence still reads: "La connexion au serveur a échoué".
        text.pop_back();
    } else {
        text += named;
    }
    text += parts->second;
    if (downloadStatus == DownloadStatus::CertificateNotTrusted && !failure.tlsError.empty()) {
        text += " : " + failure.tlsError;
    }
    return OpeningMessage{std::string(kErrorTitle), std::move(text), MessageIcon::Warning};
}

LoadedOutcome LoadedAddressOutcome(FeedLoad loadStatus) {
    switch (loadStatus) {
    case FeedLoad::Loaded:
        return {LoadedAction::ShowFeed, std::nullopt};
    case FeedLoad::FileNotFound:
        return {LoadedAction::ShowMessage, Warning(kCannotFindFile)};
    case FeedLoad::NotAFeed: {
        OpeningMessage question = Warning(kOfferBrowser);
        question.yesNo = true;
        return {LoadedAction::OfferPage, std::move(question)};
    }
    case FeedLoad::UnsupportedRss:
    case FeedLoad::UnsupportedAtom:
        return {LoadedAction::ShowMessage, Warning(kUnsupportedVersion)};
    case FeedLoad::UnknownFormat:
        return {LoadedAction::ShowMessage, Warning(kUnknownFormat)};
    case FeedLoad::TooLarge:
    case FeedLoad::Unreadable:
        break;
    }
    return {LoadedAction::ShowMessage, Warning(kLoadError)};
}

std::optional<std::string> AddressFromClipboard(std::string_view clipboardText) {
    // Only the beginning is tested and the text is returned whole, so a leading space means no
    // address.
    if (!IsWebAddress(clipboardText)) {
        return std::nullopt;
    }
    return std::string(clipboardText);
}

std::string BoxTextFromCommandLine(std::string_view commandLine) {
    if (IsWebAddress(commandLine) || commandLine.starts_with(kFeedPrefix)) {
        return std::string(commandLine);
    }
    // Needed before the cut: size() - 2 would wrap around for shorter text, and substr(1) throws
    // on an empty one.
    if (commandLine.size() < 2) {
        return {};
    }
    // For the 10 characters "C:\a.xml", quotes included, this takes 8 from position 1, giving
    // C:\a.xml.
    return std::string(commandLine.substr(1, commandLine.size() - 2));
}

} // namespace tamsik
