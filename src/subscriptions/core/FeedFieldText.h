#pragma once

#include <string>

#include "subscriptions/core/ParsedFeed.h"
#include "support/core/Xml.h"

namespace tamsik {

// Every field of a feed holds one of two kinds of text, and is read by the one rule of its kind
// whatever the format:
// - plain text (titles, names, categories, rights): markup removed, references decoded, each run
//   of blanks made one blank; whoever writes it into a page escapes it;
// - HTML (descriptions, content, the channel's description, subtitle or tagline): a fragment for
//   the page cleaner.
// Atom says what a construct holds by its type ("text", "html", "xhtml" or a media type) and, in
// Atom 0.3, by its mode ("xml", "escaped", "base64"); a media type that is no text shows as
// nothing rather than as garbage. RSS and RDF say nothing: their text is HTML where a description
// is expected, child elements included, and is taken as HTML in a plain field only when it looks
// like HTML (an end tag, a line break or a reference), so that a title about "<blink>" keeps it.
std::string FieldPlainText(const xmlNode* field, FeedFormat format);
std::string FieldHtml(const xmlNode* field, FeedFormat format);

} // namespace tamsik
