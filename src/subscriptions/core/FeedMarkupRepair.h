#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// Mends the slips of hand-made feeds that stop a strict parse, in bytes of an encoding that
// writes ASCII as ASCII (UTF-8, ISO-8859-x, Windows-125x, Shift_JIS, EUC, GBK, Big5: none of
// them has a "&", a "<" or a control character inside a multi-byte character):
// - a "&" that starts no reference becomes "&amp;"; a reference is "&#digits;", "&#xhex;" or
//   "&name;" naming one of the five XML entities or an HTML 4 entity; a reference to an entity
//   of the document's internal subset is dropped, as such entities are never read;
// - a character reference to a character XML forbids (a control, a surrogate, past U+10FFFF) is
//   dropped;
// - a "<" that starts no markup ("a < b", "<3") becomes "&lt;";
// - the control characters XML forbids are dropped, everywhere.
// The five XML entities and the HTML ones come out as character references: a recovering parse
// drops every entity reference after its first error, but keeps character references.
// CDATA sections, comments, processing instructions and the document type declaration are
// copied as they are, but for the controls. Gives nothing when there is nothing to mend.
[[nodiscard]] std::optional<std::string> RepairFeedMarkup(std::string_view bytes);

} // namespace tamsik
