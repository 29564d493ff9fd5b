#include "reading/core/UntitledItemCaption.h"

#include "reading/core/HtmlText.h"
#include "support/core/TextScanner.h"

namespace tamsik {
namespace {

bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The text with every run of blanks and line breaks made one blank, and none at either end.
std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : TrimBlanks(text)) {
        if (!IsBlank(c)) {
            line += c;
        } else if (line.back() != ' ') {
            line += ' ';
        }
    }
    return line;
}

} // namespace

std::string UntitledItemCaption(std::string_view descriptionHtml, std::string_view link) {
    std::string text = OneLine(HtmlToText(descriptionHtml));
    if (text.empty()) {
        return std::string(TrimBlanks(link));
    }
    // The byte where the character after the first kUntitledCaptionLength ones starts.
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size(); ++end) {
        if (StartsCharacter(text[end]) && characters++ == kUntitledCaptionLength) {
            break;
        }
    }
    if (end >= text.size()) {
        return text;
    }
    // Cut at the last blank that keeps a word whole; a first word longer than the caption is cut.
    const std::size_t blank = text.rfind(' ', end);
    text.resize(blank != std::string::npos && blank > 0 ? blank : end);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == ',' || text.back() == ';' || text.back() == ':')) {
        text.pop_back();
    }
    return text + "…";
}

} // namespace tamsik
