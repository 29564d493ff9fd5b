#include "support/core/HtmlFragment.h"

#include <climits>
#include <string>

#include <libxml/HTMLparser.h>

namespace tamsik {

XmlDocPtr ParseHtmlFragment(std::string_view html) {
    std::string document = "<html><body>";
    document += html;
    if (document.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    constexpr int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER;
    return XmlDocPtr(
        htmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, "UTF-8", options));
}

} // namespace tamsik
