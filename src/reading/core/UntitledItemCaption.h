#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamsik {

// How many characters of its description an item without a title shows in the item list.
inline constexpr std::size_t kUntitledCaptionLength = 60;

// What the item list shows for an item without a title: the first words of its description as
// text, on one line, cut at a word after at most kUntitledCaptionLength characters and then
// followed by "…"; its link when the description holds no text. The stored item stays as it came.
std::string UntitledItemCaption(std::string_view descriptionHtml, std::string_view link);

} // namespace tamsik
