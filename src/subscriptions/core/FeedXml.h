#pragma once

#include <string_view>

#include "support/core/Xml.h"

namespace tamsik {

// Parses the bytes of a feed as feeds really come, or gives nullptr when nothing XML comes out:
// - every encoding the file declares; ISO-8859-1 and US-ASCII are read as Windows-1252, their
//   superset, because servers label Windows-1252 text that way; a file that declares UTF-8,
//   nothing, or an encoding no converter knows is read as UTF-8 unless most of its bytes are
//   not UTF-8 (more ill-formed sequences than characters past ASCII), then as Windows-1252;
//   in UTF-8 each ill-formed sequence becomes U+FFFD; Windows-1252 keeps every byte, the five
//   it leaves undefined included (see CodePage.h); UTF-16, UTF-32 and EBCDIC are known by their
//   first bytes, with or without a byte order mark;
// - the characters U+0080 to U+009F, raw or as character references, become the Windows-1252
//   characters of the same bytes (’ for U+0092) in text, CDATA and attribute values, all but
//   the five Windows-1252 leaves undefined (see FeedC1Characters.h);
// - the HTML entities that RSS 0.91 feeds take from the Netscape DTD (&eacute;, &nbsp;) are
//   resolved from the HTML 4 table without reading any DTD;
// - a well-formed feed is parsed once, strictly; the bytes of an ill-formed one are mended (a
//   bare "&", a stray "<", a control character or NUL, a reference to a character XML forbids:
//   see FeedMarkupRepair.h), but for UTF-16, UTF-32 and EBCDIC, and parsed strictly again;
//   what is still ill-formed (an unclosed tag, a repeated attribute, a file cut short, garbage
//   after the root) is read from the mended bytes in recovery mode, where the XML and HTML
//   entities are character references by then, which recovery keeps after the fault too.
// - a file with an element of more than kMostFeedAttributes attributes is no feed: nothing is
//   parsed.
// Nothing is fetched: no network, no DTD, no external entity; the entities the document declares
// are ignored, and a reference to one reads as nothing.
XmlDocPtr ReadFeedXml(std::string_view bytes);

} // namespace tamsik
