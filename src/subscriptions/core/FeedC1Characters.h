#pragma once

#include <string_view>

#include <libxml/tree.h>

namespace tamsik {

// The characters U+0080 to U+009F are controls no feed means: in feeds they are Windows-1252
// punctuation read under the wrong label (’ as U+0092, € as U+0080), raw or as "&#146;".

// Whether the bytes hold a character reference to one of them; a cheap test, which may say yes
// for such text inside a CDATA section or a comment.
bool HasC1CharacterReference(std::string_view bytes);

// Gives each of them in the text, CDATA sections and attribute values of the document the
// character it has in Windows-1252. The five bytes Windows-1252 leaves undefined keep their
// controls, as Windows1252ToUtf8 gives them.
void RestoreWindows1252Characters(xmlDoc* doc);

} // namespace tamsik
