#pragma once

#include <string_view>

#include "support/core/Xml.h"

namespace tamsik {

// Parses the bytes of a feed as feeds really come, or gives nullptr when nothing XML comes out:
// - every encoding the file declares; ISO-8859-1 and US-ASCII are read as Windows-1252, their
//   superset, because servers label Windows-1252 text that way; a file that declares UTF-8,
//   nothing, or an encoding no converter knows is read as UTF-8 when it is valid UTF-8 and as
//   Windows-1252 otherwise; Windows-1252 keeps every byte, the five it leaves undefined
//   included (see CodePage.h);
// - the HTML entities that RSS 0.91 feeds take from the Netscape DTD (&eacute;, &nbsp;) are
//   resolved from the HTML 4 table without reading any DTD;
// - an ill-formed feed (a bare "&", an unclosed tag, garbage after the root) is read again in
//   recovery mode.
// Nothing is fetched: no network, no DTD, no external entity; entities the document declares
// are never expanded.
XmlDocPtr ReadFeedXml(std::string_view bytes);

} // namespace tamsik
