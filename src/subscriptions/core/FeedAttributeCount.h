#pragma once

#include <cstddef>
#include <string_view>

namespace tamsik {

// The most attributes an element of a feed may carry. libxml2 checks each attribute of an
// element against every other one, so an element with a few hundred thousand of them keeps a
// parse busy for minutes; no feed needs more than a few.
inline constexpr std::size_t kMostFeedAttributes = 1000;

// Whether a start tag among the bytes of an XML document carries more than `most` attributes;
// comments, CDATA sections, processing instructions and declarations are passed over. Looks
// closely only at the tags long enough to hold that many, found by a glance at one byte in
// thousands.
bool HasElementWithMoreAttributesThan(std::string_view bytes, std::size_t most);

} // namespace tamsik
