#pragma once

#include <string>
#include <string_view>

namespace tamsik {

// The exported OPML file declares ISO-8859-1, so its bytes are ISO-8859-1 and what that encoding
// cannot hold is written as a decimal character reference ("€" as "&#8364;"). Both functions take
// UTF-8 and give the bytes to put into the file:
// - "&" and "<" as "&amp;" and "&lt;"; ">" as "&gt;" only in element text after "]]", where it
//   would otherwise end a section that never began;
// - tab, line feed and carriage return, DEL and the C1 controls (U+0080 to U+009F) as
//   references: the file's lines stay whole, a reader's normalisation does not turn them into
//   blanks, and a reader that takes the bytes for Windows-1252 does not show them as "€" or "™";
// - the other C0 controls and U+FFFE, U+FFFF are dropped: XML 1.0 has no room for them, not even
//   as references, and they show as nothing in the tree anyway;
// - ill-formed UTF-8 as "&#65533;", the replacement character.
std::string OpmlElementText(std::string_view utf8);

// As OpmlElementText, for a value between double quotes, which also become "&quot;".
std::string OpmlAttributeValue(std::string_view utf8);

} // namespace tamsik
