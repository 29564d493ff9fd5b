/*
 * Normalises an address typed by hand and works out from it the host and the two flags that decide
 * on the clear-text warning. The text is trimmed, the scheme split off, trailing slashes removed
 * and the host cut from what precedes the path. Only scheme and host are lowered; the rest of the
 * address keeps its case.
 */
#include "sync/core/ApiRoot.h"

#include <algorithm>
#include <cctype>

namespace tamsik {
namespace {

constexpr std::string_view kSchemeEnd = "://";

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char matters: tolower is undefined for the negative values that
    // non-ASCII bytes can have as char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

std::string_view Trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// "host", "host:port", "[::1]:port", "user@host": the host alone.
std::string_view HostOf(std::string_view authority) {
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (authority.starts_with('[')) {
        // The brackets stay, since IsLoopback compares with "[::1]". An unclosed one gives an
        // empty host, which ParseApiRoot refuses.
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string_view() : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool IsLoopback(std::string_view host) {
    // The digit check keeps a name like "127.example.org" from passing as loopback. The host must
    // already be lower case.
    return host == "localhost" || host == "[::1]" ||
           (host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string_view::npos);
}

} // namespace

std::optional<ApiRoot> ParseApiRoot(std::string_view text) {
    text = Trimmed(text);
    std::string scheme = "https";
    // "localhost:8080" has no "://", so it stays whole as host and port under https.
    if (const std::size_t end = text.find(kSchemeEnd); end != std::string_view::npos) {
        scheme = Lower(text.substr(0, end));
        text.remove_prefix(end + kSchemeEnd.size());
    }
    if (scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    while (text.ends_with('/')) {
        text.remove_suffix(1);
    }
    const std::string_view authority = text.substr(0, text.find_first_of("/?#"));
    const std::string host = Lower(HostOf(authority));
    if (host.empty()) {
        return std::nullopt;
    }
    return ApiRoot{scheme + std::string(kSchemeEnd) + std::string(text), host, scheme == "http",
                   IsLoopback(host)};
}

} // namespace tamsik
