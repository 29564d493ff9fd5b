#include "subscriptions/core/FeedAttributeCount.h"

#include <algorithm>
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

bool IsStartTag(std::string_view bytes, std::size_t angle) {
    const std::size_t after = angle + 1;
    return after < bytes.size() && (IsWordByte(bytes[after]) || bytes[after] == '_' || bytes[after] == ':');
}

// The attributes of the start tag at `angle`, counted up to `most` + 1.
std::size_t AttributesOfTagAt(std::string_view bytes, std::size_t angle, std::size_t most) {
    std::size_t name = angle + 1;
    while (name < bytes.size() && !IsBlank(bytes[name]) && bytes[name] != '>' && bytes[name] != '/') {
        ++name;
    }
    return CountAttributes(bytes.substr(name), most);
}

// The last "<" in [from, to), else npos.
std::size_t LastAngleBracket(std::string_view bytes, std::size_t from, std::size_t to) {
    for (std::size_t at = to; at > from; --at) {
        if (bytes[at - 1] == '<') {
            return at - 1;
        }
    }
    return std::string_view::npos;
}

// Every tag looked at, comments, CDATA sections and processing instructions passed over.
bool HasTagWithMoreAttributesThan(std::string_view bytes, std::size_t most) {
    for (std::size_t at = bytes.find('<'); at != std::string_view::npos;) {
        const std::size_t after = EndOfPassedOver(bytes, at);
        if (after != at + 1) {
            at = bytes.find('<', after);
            continue;
        }
        // No "<" may stand inside a tag, so a tag lies before the next one.
        const std::size_t next = bytes.find('<', after);
        if (IsStartTag(bytes, at) && AttributesOfTagAt(bytes.substr(0, next), at, most) > most) {
            return true;
        }
        at = next;
    }
    return false;
}

} // namespace

bool HasElementWithMoreAttributesThan(std::string_view bytes, std::size_t most) {
    // Looking for them first takes a glance at one byte in thousands: from a "<", the last "<"
    // within reach is where to look next, as no tag before it can be that long.
    const std::size_t longestHarmless = most * kShortestAttribute;
    for (std::size_t at = bytes.find('<'); at != std::string_view::npos;) {
        const std::size_t reach = std::min(bytes.size(), at + 1 + longestHarmless);
        if (const std::size_t last = LastAngleBracket(bytes, at + 1, reach); last != std::string_view::npos) {
            at = last;
            continue;
        }
        const std::size_t next = bytes.find('<', reach);
        if (IsStartTag(bytes, at) && AttributesOfTagAt(bytes.substr(0, next), at, most) > most) {
            // It may be text that only looks like a tag, inside a comment or a CDATA section.
            return HasTagWithMoreAttributesThan(bytes, most);
        }
        at = next;
    }
    return false;
}

} // namespace tamsik
