#pragma once

#include <string_view>

#include "support/core/Xml.h"

namespace tamsik {

// Parses the HTML of an item's description, which is a fragment of a page, never a page: the
// body is opened first so that leading text is not wrapped in a paragraph, and whatever the
// fragment brings afterwards (its own html, head or body tags) lands in the same tree. The
// encoding is given, so a meta charset inside the fragment cannot switch it. Nothing when the
// text is too large for libxml2 or gives no document.
XmlDocPtr ParseHtmlFragment(std::string_view html);

} // namespace tamsik
