#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "subscriptions/core/ParsedFeed.h"

namespace tamsik {

class FeedDocument;

// A subscription's stored credentials, the password already deciphered.
struct FeedCredentials {
    std::string username;
    std::string password;

    bool operator==(const FeedCredentials&) const = default;
};

// What the properties dialog shows for one feed, page by page. Texts are UTF-8.
struct FeedProperties {
    // General page.
    std::string title;
    // The address box's text for a feed opened from an address, else the subscription's address:
    // the feed itself does not know where it came from, so the caller fills it.
    std::string url;
    std::string site;
    std::string description;

    // Information page.
    std::string version;
    std::string language;
    std::string managingEditor;
    std::string webMaster;
    std::string copyright;

    // Synchronisation page. The interval in minutes, as text: the channel's own interval for a
    // feed opened from an address, the subscription's for a subscription.
    std::string interval;
    // Days a subscription keeps its items; a negative number keeps them that many days on the
    // page but never deletes them. None for a feed opened from an address, which has no cache.
    std::optional<std::int16_t> cachePeriod;

    // Advanced page: the extensions the channel uses, each followed by CR LF.
    std::string extensions;

    // Authentication page, present only for a subscription with stored credentials.
    std::optional<FeedCredentials> credentials;

    bool operator==(const FeedProperties&) const = default;
};

// What one click on "Appliquer" hands back, to be stored for the subscription.
struct AppliedProperties {
    std::string interval;
    // As it is stored: see StoredCachePeriod. None when the dialog showed no cache period.
    std::optional<std::string> cachePeriod;
    // Only when the dialog has the authentication page; the password in the clear.
    std::optional<FeedCredentials> credentials;

    bool operator==(const AppliedProperties&) const = default;
};

// Everything the feed itself tells: the channel fields, the name of its format, its extensions
// and its own interval. The URL, a subscription's interval, the cache period and the
// credentials are left for the caller, so the result as it stands is what a feed opened from an
// address shows, but for its URL.
FeedProperties PropertiesOfFeed(const FeedDocument& feed);

// "content", "wfw", "dc", "itunes", in this order, each followed by CR LF, for those used.
std::string ExtensionNames(const FeedExtensions& extensions);

// How the synchronisation page shows a cache period: the number of days without its sign, and
// "Ne jamais effacer" checked for a negative period.
struct ShownCachePeriod {
    std::string days;
    bool neverDelete = false;

    bool operator==(const ShownCachePeriod&) const = default;
};
ShownCachePeriod ShowCachePeriod(std::int16_t period);

// The cache period to store from what the page holds. Unchecked, the text is taken as it is,
// like every other value of the dialog. Checked, the text must be a number of days (blanks
// around it allowed, no sign) that still fits a 16-bit period once negated: 7 is stored as
// "-7" and 0 stays "0". Anything else gives nothing, and the caller asks for a number instead
// of storing a period the updates could not read.
[[nodiscard]] std::optional<std::string> StoredCachePeriod(std::string_view days, bool neverDelete);

} // namespace tamsik
