/*
 * Completes a partial set of column places in two passes, the first claiming usable kept places
 * and the second handing out the rest.
 */
#include "reading/core/ColumnPositions.h"

#include <cstddef>

namespace tamsik {

ColumnPositions CompleteColumnPositions(const std::array<std::optional<int>, kColumnCount>& kept) {
    constexpr auto kCount = static_cast<int>(kColumnCount);
    ColumnPositions positions{};
    std::array<bool, kColumnCount> taken{};
    std::array<bool, kColumnCount> placed{};
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        const std::optional<int> place = kept[column];
        if (place && *place >= 0 && *place < kCount && !taken[static_cast<std::size_t>(*place)]) {
            taken[static_cast<std::size_t>(*place)] = true;
            placed[column] = true;
            positions[column] = static_cast<std::int16_t>(*place);
        }
    }
    // For kept places 2, 2, 9, 0, none, none, columns 0 and 3 keep theirs and columns 1, 2, 4 and
    // 5 get 1, 3, 4 and 5.
    std::size_t freePlace = 0;
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        if (placed[column]) {
            continue;
        }
        while (taken[freePlace]) {
            ++freePlace;
        }
        taken[freePlace] = true;
        positions[column] = static_cast<std::int16_t>(freePlace);
    }
    return positions;
}

} // namespace tamsik
