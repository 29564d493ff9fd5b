#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "reading/core/ItemColumns.h"

namespace tamsik {

// The place on screen of each column of the item list, by column: 0 the leftmost. Always every
// place once.
using ColumnPositions = std::array<std::int16_t, kColumnCount>;
inline constexpr ColumnPositions kBuiltInColumnPositions{0, 1, 2, 3, 4, 5};

// The places of the columns from the ones a file keeps. A column keeps its place when it is one
// of the list's places and no column before it took it; the others, the Read column among them
// (no file keeps its place), fill the places left in their built-in order. So places written for
// every other column put the Read column back where it was, and a file that keeps none gives the
// built-in order.
ColumnPositions CompleteColumnPositions(const std::array<std::optional<int>, kColumnCount>& kept);

} // namespace tamsik
