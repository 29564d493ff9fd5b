#include "subscriptions/core/FeedAttributeCount.h"

#include <utility>

#include "support/core/TextScanner.h"

namespace tamsik {
namespace {

// The shortest an attribute can be written: a blank, a one-letter name, "=" and two quotes.
constexpr std::size_t kShortestAttribute = 5;

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    return at;
}

// The attributes of the start tag at the front of `tag` (just after its "<" and name), counted
// up to `most` + 1.
std::size_t CountAttributes(std::string_view tag, std::size_t most) {
    std::size_t count = 0;
    std::size_t at = 0;
    while (count <= most) {
        at = SkipBlanks(tag, at);
        if (at >= tag.size() || tag[at] == '>' || tag[at] == '/') {
            return count;
        }
        const std::size_t equals = tag.find('=', at);
        if (equals == std::string_view::npos) {
            return count;
        }
        const std::size_t quote = SkipBlanks(tag, equals + 1);
        if (quote >= tag.size() || (tag[quote] != '"' && tag[quote] != '\'')) {
            return count;
        }
        const std::size_t close = tag.find(tag[quote], quote + 1);
        if (close == std::string_view::npos) {
            return count;
        }
        ++count;
        at = close + 1;
    }
    return count;
}

// Where the markup that starts with `opening` ends, for the kinds whose content is no tag.
std::size_t EndOfPassedOver(std::string_view bytes, std::size_t at) {
    const std::string_view rest = bytes.substr(at);
    for (const auto& [opening, closing] :
         {std::pair<std::string_view, std::string_view>{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}}) {
        if (rest.starts_with(opening)) {
            const std::size_t end = bytes.find(closing, at + opening.size());
            return end == std::string_view::npos ? bytes.size() : end + closing.size();
        }
    }
    return at + 1;
}

} // namespace

bool HasElementWithMoreAttributesThan(std::string_view bytes, std::size_t most) {
    const std::size_t longestHarmless = most * kShortestAttribute;
    std::size_t at = bytes.find('<');
    while (at != std::string_view::npos) {
        const std::size_t after = EndOfPassedOver(bytes, at);
        if (after != at + 1) {
            at = bytes.find('<', after);
            continue;
        }
        // No "<" may stand inside a tag, so a tag lies before the next one.
        const std::size_t next = bytes.find('<', after);
        const std::size_t reach = (next == std::string_view::npos ? bytes.size() : next) - after;
        const bool startTag =
            after < bytes.size() && (IsWordByte(bytes[after]) || bytes[after] == '_' || bytes[after] == ':');
        if (reach > longestHarmless && startTag) {
            std::size_t name = after;
            while (name < bytes.size() && !IsBlank(bytes[name]) && bytes[name] != '>' && bytes[name] != '/') {
                ++name;
            }
            if (CountAttributes(bytes.substr(name, after + reach - name), most) > most) {
                return true;
            }
        }
        at = next;
    }
    return false;
}

} // namespace tamsik
