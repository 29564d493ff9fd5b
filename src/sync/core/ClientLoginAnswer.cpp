/*
 * Picks the token out of the two plain-text answers that carry one. Both parsers strip the line
 * end first and then put the rest through the same character test, so a caller gets either a
 * usable token or nothing.
 */
#include "sync/core/ClientLoginAnswer.h"

#include <algorithm>

namespace tamsik {
namespace {

constexpr std::string_view kAuthPrefix = "Auth=";

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    return line;
}

// Tokens go into a header field and a form: printable ASCII without spaces.
bool IsTokenText(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7f).
        return c > ' ' && c < 0x7f && c != '<' && c != '>' && c != '"';
    });
}

} // namespace

std::optional<std::string> ParseClientLoginAuth(std::string_view answer) {
    while (!answer.empty()) {
        const std::size_t end = answer.find('\n');
        const std::string_view line = WithoutLineEnd(answer.substr(0, end));
        // A last line without '\n' empties the rest, which ends the loop.
        answer = end == std::string_view::npos ? std::string_view() : answer.substr(end + 1);
        if (line.starts_with(kAuthPrefix)) {
            const std::string_view token = line.substr(kAuthPrefix.size());
            // The first Auth line decides, even when its token is refused.
            return IsTokenText(token) ? std::optional<std::string>(token) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ParseWriteToken(std::string_view answer) {
    const std::string_view token = WithoutLineEnd(answer);
    return IsTokenText(token) ? std::optional<std::string>(token) : std::nullopt;
}

} // namespace tamsik
