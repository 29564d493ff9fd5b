#pragma once

#include <string_view>

#include <libxml/entities.h>

namespace tamsik {

// The HTML 4 entities that RSS 0.91 feeds take from the Netscape DTD (&eacute;, &nbsp;), known
// without reading any DTD.
class HtmlEntities {
public:
    // As a predefined entity: the parser inlines a predefined entity's text at once, as it does
    // for &amp;, so these never become entity references in the tree. nullptr for another name.
    static xmlEntity* Find(std::string_view name);

    // The character `name` stands for, or 0 when it names none.
    static char32_t CodePoint(std::string_view name);
};

} // namespace tamsik
