#pragma once

#include "support/core/Xml.h"

namespace tamsik {

// Moving elements within feeds.xml. A file laid out on indented lines (by hand, or by another
// program) stays so: an element leaves with the indent in front of it and arrives with the
// indent of its new siblings. A file on one line stays on one line.

// Takes the element out of the document; the caller owns it.
XmlNodePtr DetachElement(xmlNode* element);

// Insert an element that belongs to no parent. The document takes it over.
void InsertElementBefore(xmlNode* sibling, XmlNodePtr element);
void InsertElementAfter(xmlNode* sibling, XmlNodePtr element);
void AppendElement(xmlNode* parent, XmlNodePtr element);

} // namespace tamsik
