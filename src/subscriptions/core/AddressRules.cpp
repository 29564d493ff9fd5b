#include "subscriptions/core/AddressRules.h"

#include <string>

#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/core/FeedDocument.h"

namespace tamsik {

using namespace address_rules;

namespace {

OpeningMessage Warning(std::string_view text) {
    return {std::string(kWarningTitle), std::string(text), MessageIcon::Warning, false};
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

DownloadOutcome DownloadOutcomeFor(DownloadStatus downloadStatus) {
    switch (downloadStatus) {
    case DownloadStatus::Complete:
        return {DownloadAction::LoadDownloadedFile, std::nullopt};
    case DownloadStatus::HostNotFound:
        return {DownloadAction::ShowMessage,
                OpeningMessage{std::string(kErrorTitle), std::string(kHostNotFound), MessageIcon::Warning}};
    case DownloadStatus::CredentialsNeeded:
        return {DownloadAction::AskCredentials, std::nullopt};
    case DownloadStatus::NotFound:
        return {DownloadAction::ShowMessage,
                OpeningMessage{std::string(kNotFoundTitle), std::string(kFileNotFoundOnServer),
                               MessageIcon::Warning}};
    case DownloadStatus::HeaderTooLarge:
        return {DownloadAction::ShowMessage,
                OpeningMessage{std::string(kErrorTitle), std::string(kHeaderTooLarge), MessageIcon::Warning}};
    case DownloadStatus::NotModified:
    case DownloadStatus::TimedOut:
    case DownloadStatus::TooLarge:
    case DownloadStatus::TooManyRedirects:
    case DownloadStatus::RedirectRefused:
    case DownloadStatus::ConnectionFailed:
    case DownloadStatus::TargetNotWritable:
    case DownloadStatus::UnsupportedAddress:
    case DownloadStatus::NetworkError:
        break;
    }
    // The statuses above without a message of their own, and the HTTP failures without a name.
    return {
        DownloadAction::ShowMessage,
        OpeningMessage{std::string(kApplicationTitle),
                       std::string(kUnhandledStatus) + std::to_string(DownloadStatusNumber(downloadStatus)),
                       MessageIcon::None}};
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
    if (!IsWebAddress(clipboardText)) {
        return std::nullopt;
    }
    return std::string(clipboardText);
}

std::string BoxTextFromCommandLine(std::string_view commandLine) {
    if (IsWebAddress(commandLine) || commandLine.starts_with(kFeedPrefix)) {
        return std::string(commandLine);
    }
    if (commandLine.size() < 2) {
        return {};
    }
    return std::string(commandLine.substr(1, commandLine.size() - 2));
}

} // namespace tamsik
