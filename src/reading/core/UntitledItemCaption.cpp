#include "reading/core/UntitledItemCaption.h"

#include "support/core/HtmlText.h"
#include "support/core/TextScanner.h"

namespace tamsik {
namespace {

bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

} // namespace

std::string UntitledItemCaption(std::string_view descriptionHtml, std::string_view link) {
    std::string text = OnOneLine(HtmlToText(descriptionHtml));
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
