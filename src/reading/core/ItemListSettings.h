#pragma once

#include <array>
#include <cstdint>

#include "reading/core/ColumnPositions.h"
#include "reading/core/ItemColumns.h"

namespace tamsik {

// How the item list starts and when it marks the item on display read.
struct ItemListSettings {
    // Widths at start, in pixels; 0 keeps a column hidden.
    std::array<std::int16_t, kColumnCount> columnWidth{};
    static constexpr std::array<std::int16_t, kColumnCount> defaultColumnWidth{250, 16, 100, 100, 100, 100};
    // Where each column stands on screen, as the user dragged them.
    ColumnPositions columnPosition = kBuiltInColumnPositions;

    std::int32_t readTime = 0; // ms before the item on display is marked read; negative: never
};

} // namespace tamsik
