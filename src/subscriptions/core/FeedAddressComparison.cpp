/*
 * Reduces each address to one canonical spelling, so that equality becomes a plain string
 * comparison. Blanks are trimmed and a "feed:" form is resolved first; the result is then cut into
 * scheme, user, host, path and rest, and joined again. Nothing is validated.
 */
#include "subscriptions/core/FeedAddressComparison.h"

#include <algorithm>
#include <cstddef>

#include "support/core/TextScanner.h"

namespace tamsik {
namespace {

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = Lower(c);
    }
    return lowered;
}

// `prefix` must already be in lower case, as only `text` is lowered.
bool StartsWithLowered(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Lowered(text.substr(0, prefix.size())) == prefix;
}

// The address a "feed:" text names, as the address box downloads it; any other text as it is.
std::string_view WithoutFeedPrefix(std::string_view address, std::string& named) {
    constexpr std::string_view kFeed = "feed:";
    if (!StartsWithLowered(address, kFeed)) {
        return address;
    }
    const std::string_view rest = address.substr(kFeed.size());
    if (StartsWithLowered(rest, "http://") || StartsWithLowered(rest, "https://")) {
        return rest;
    }
    named = "http:";
    if (!rest.starts_with("//")) {
        named += "//";
    }
    named += rest;
    return named;
}

} // namespace

std::string ComparableFeedAddress(std::string_view address) {
    // The view returned below may point into `named`, so it has to live as long as `address` is
    // read.
    std::string named;
    address = WithoutFeedPrefix(TrimBlanks(address), named);

    const std::size_t schemeEnd = address.find("://");
    // Without a scheme no host can be told apart, so the trimmed text keeps its case.
    if (schemeEnd == std::string_view::npos) {
        return std::string(address);
    }
    const std::size_t hostStart = schemeEnd + 3;
    const std::size_t hostEnd = std::min(address.find_first_of("/?#", hostStart), address.size());
    std::string_view authority = address.substr(hostStart, hostEnd - hostStart);
    // A user name before the host keeps its case; only the host's has none.
    const std::size_t at = authority.rfind('@');
    const std::string_view user =
        at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
    authority.remove_prefix(user.size());

    std::string_view path = address.substr(hostEnd);
    // The query is split off first so that the slash before it is found: "/a/?q" becomes "/a?q",
    // and "/a//" becomes "/a/".
    const std::size_t pathEnd = std::min(path.find_first_of("?#"), path.size());
    std::string_view rest = path.substr(pathEnd);
    path = path.substr(0, pathEnd);
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    return Lowered(address.substr(0, schemeEnd)) + "://" + std::string(user) + Lowered(authority) +
           std::string(path) + std::string(rest);
}

bool SameFeedAddress(std::string_view a, std::string_view b) {
    return ComparableFeedAddress(a) == ComparableFeedAddress(b);
}

} // namespace tamsik
