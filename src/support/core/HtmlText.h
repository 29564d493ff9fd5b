#pragma once

#include <string>
#include <string_view>

namespace tamsik {

// A feed description (a UTF-8 HTML fragment) as text for people to read where no markup is shown,
// such as the body of a mail. Tags go, entities are decoded, and the layout the markup meant
// stays: paragraphs, headings, quotes, lists and tables are set apart by an empty line, line
// breaks and divisions start a new line, list items start with "- " or their number, table cells
// are separated by a blank, preformatted text keeps its spacing. Elsewhere runs of blanks and
// line breaks become one blank, as a browser shows them. Scripts, styles, forms' controls and
// other documents go with their content; images go. Lines are separated by "\n", with no
// blank at the end of a line, no line break at either end of the text, and never more than one
// empty line in a row.
std::string HtmlToText(std::string_view html);

// The text with every run of blanks and line breaks made one blank, and none at either end: how
// a title or a name shows on one line.
std::string OnOneLine(std::string_view text);

} // namespace tamsik
