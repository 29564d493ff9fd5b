/*
 * Reads the head of an HTTP/1.x answer into a status and a list of fields, then looks fields up by
 * name in any case. The parser walks the text once, line by line: the first line must give a
 * status, and later ones add a field, extend the last one or end the head. Repeated fields stay
 * separate entries, so `field` gives the first and `values` gives them all.
 */
#include "subscriptions/core/HttpAnswerHead.h"

#include <algorithm>
#include <cctype>

namespace tamsik {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The casts matter: std::tolower is undefined for a negative char, which bytes past ASCII
        // can be.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "HTTP/1.1 200 OK": the status, from 100 to 999, or 0 when the line is not that of an HTTP/1.x
// answer.
int StatusOf(std::string_view line) {
    constexpr std::string_view kVersion = "HTTP/1.";
    // "HTTP/1.1 200" is the shortest line accepted, 7 + 5 = 12 characters: the minor digit at 7,
    // the space at 8, the status from 9 to 11. The size is tested first so that these reads stay
    // inside the line.
    if (line.size() < kVersion.size() + 5 || line.substr(0, kVersion.size()) != kVersion ||
        !IsDigit(line[kVersion.size()]) || line[kVersion.size() + 1] != ' ') {
        return 0;
    }
    const std::string_view code = line.substr(kVersion.size() + 2, 3);
    // A fourth digit, as in "2000", is refused, while a missing reason phrase is fine. Refusing a
    // leading 0 keeps 0 free to mean failure.
    if (!std::ranges::all_of(code, IsDigit) || code[0] == '0' ||
        (line.size() > kVersion.size() + 5 && line[kVersion.size() + 5] != ' ')) {
        return 0;
    }
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

} // namespace

std::optional<std::string> HttpAnswerHead::field(std::string_view name) const {
    const auto found =
        std::ranges::find_if(fields, [name](const auto& entry) { return SameName(entry.first, name); });
    if (found == fields.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<std::string> HttpAnswerHead::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& [fieldName, value] : fields) {
        if (SameName(fieldName, name)) {
            found.push_back(value);
        }
    }
    return found;
}

std::optional<HttpAnswerHead> ParseHttpAnswerHead(std::string_view text) {
    HttpAnswerHead head;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // `text` moves on before the line is handled; `line` still views the same characters.
        // Without a final LF the rest of the text is the last line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (first) {
            head.status = StatusOf(line);
            if (head.status == 0) {
                return std::nullopt;
            }
            first = false;
        } else if (line.empty()) {
            break;
        } else if (IsBlank(line.front())) {
            // Tested before the colon, since a continuation may hold one. A line of blanks alone
            // lands here too, so it does not end the head.
            if (!head.fields.empty()) {
                std::string& value = head.fields.back().second;
                const std::string_view more = Trimmed(line);
                // One space joins two non-empty parts: "a" continued by "  b" gives "a b". An
                // empty part adds none.
                value += value.empty() || more.empty() ? "" : " ";
                value += more;
            }
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            // The split is at the first colon, so "Date: 10:20" keeps "10:20" as its value.
            head.fields.emplace_back(std::string(Trimmed(line.substr(0, colon))),
                                     std::string(Trimmed(line.substr(colon + 1))));
        }
    }
    // Still true only for empty text. A head that stops without its blank line is accepted with
    // the fields read so far.
    if (first) {
        return std::nullopt;
    }
    return head;
}

} // namespace tamsik
