#pragma once

#include <string>
#include <string_view>

namespace tamsik {

// The text as a search compares it: lower case and without accents, so that "ete" finds "Été"
// and "ECOLE" finds "école". Latin letters lose their marks ("œ" becomes "oe", "ß" "ss"), marks
// written as combining characters are dropped, Greek and Cyrillic capitals become small letters,
// the typographic apostrophe becomes "'" and the no-break space a space, as French feeds write
// them. Every other character stays as it is; ill-formed bytes stay as they are.
std::string FoldedForSearch(std::string_view utf8);

} // namespace tamsik
