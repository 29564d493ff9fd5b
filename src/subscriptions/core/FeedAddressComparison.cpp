#include "subscriptions/core/FeedAddressComparison.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tamsik {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kSchemeEnd = "://";

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

bool StartsWithAnyCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Lowered(text.substr(0, prefix.size())) == prefix;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// feed://H/P, feed:H/P and feed:http://H/P all stand for http://H/P, as opening them does.
std::string WithoutFeedPrefix(std::string_view text) {
    if (!StartsWithAnyCase(text, "feed:")) {
        return std::string(text);
    }
    std::string_view rest = text.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
    } else if (StartsWithAnyCase(rest, "http://") || StartsWithAnyCase(rest, "https://")) {
        return std::string(rest);
    }
    return "http://" + std::string(rest);
}

// The address with what does not tell feeds apart taken out.
std::string Comparable(std::string_view text) {
    const std::string address = WithoutFeedPrefix(Trimmed(text));
    const std::size_t schemeEnd = address.find(kSchemeEnd);
    if (schemeEnd == std::string::npos) {
        return address;
    }
    const std::size_t authorityStart = schemeEnd + kSchemeEnd.size();
    const std::size_t authorityEnd = std::min(address.find_first_of("/?#", authorityStart), address.size());
    const std::string_view authority =
        std::string_view(address).substr(authorityStart, authorityEnd - authorityStart);
    // A user name before the host keeps its case.
    const std::size_t at = authority.rfind('@');
    const std::size_t hostStart = at == std::string_view::npos ? 0 : at + 1;
    const std::size_t pathEnd = std::min(address.find_first_of("?#", authorityEnd), address.size());
    std::string_view path = std::string_view(address).substr(authorityEnd, pathEnd - authorityEnd);
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    return Lowered(std::string_view(address).substr(0, schemeEnd)) + std::string(kSchemeEnd) +
           std::string(authority.substr(0, hostStart)) + Lowered(authority.substr(hostStart)) +
           std::string(path) + address.substr(pathEnd);
}

} // namespace

bool SameFeedAddress(std::string_view left, std::string_view right) {
    return Comparable(left) == Comparable(right);
}

} // namespace tamsik
