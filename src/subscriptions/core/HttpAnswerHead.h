#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamsik {

// The status line and header fields of an HTTP/1.x answer, as the server sent them.
struct HttpAnswerHead {
    int status = 0;
    // In the order they came: names as sent, values without the blanks around them.
    std::vector<std::pair<std::string, std::string>> fields;

    // The value of the first field called `name`, in any case; nothing when there is none.
    std::optional<std::string> field(std::string_view name) const;
    // The values of every field called `name`, in order: a field may be sent several times.
    std::vector<std::string> values(std::string_view name) const;
};

// The head `text` holds: a status line, then one field a line, lines ending with CR LF or with LF
// alone, up to the blank line that ends the head. A line that starts with a blank continues the
// field before it; a line without a colon is skipped. Nothing when the status line is not one of
// HTTP/1.x with a three-digit status.
[[nodiscard]] std::optional<HttpAnswerHead> ParseHttpAnswerHead(std::string_view text);

} // namespace tamsik
