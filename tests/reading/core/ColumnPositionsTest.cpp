/*
 * Checks how a partly known column layout is completed: places read for some columns go in, and a
 * full set of places for all columns comes out.
 */
#include "reading/core/ColumnPositions.h"

#include <ostream>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

using Kept = std::array<std::optional<int>, kColumnCount>;
constexpr std::optional<int> none;

struct PositionsCase {
    // Also becomes the gtest name suffix, so it must be unique and hold no blanks or punctuation.
    const char* name;
    Kept kept; // Title, Read, Date, Downloaded, Author, Category
    ColumnPositions positions;
};

void PrintTo(const PositionsCase& row, std::ostream* out) {
    *out << row.name;
}

class ColumnPlaces : public ::testing::TestWithParam<PositionsCase> {};

TEST_P(ColumnPlaces, ComeFromTheFileAndFillTheRestInOrder) {
    EXPECT_EQ(CompleteColumnPositions(GetParam().kept), GetParam().positions);
}

// Valid places are 0 to 5, and columns without one take the free places in column order. With
// Title at 3 and Author at 0, Read gets 1, Date 2, Downloaded 4 and Category 5.
INSTANTIATE_TEST_SUITE_P(
    Files, ColumnPlaces,
    ::testing::Values(
        PositionsCase{"NoneKeptGivesTheBuiltInOrder", Kept{}, kBuiltInColumnPositions},
        PositionsCase{
            "EveryOtherColumnKeptPutsReadInThePlaceLeft", Kept{5, none, 0, 1, 2, 3}, {5, 4, 0, 1, 2, 3}},
        PositionsCase{"ReadMovedFirst", Kept{1, none, 2, 3, 4, 5}, {1, 0, 2, 3, 4, 5}},
        PositionsCase{"TheBuiltInPlacesKept", Kept{0, none, 2, 3, 4, 5}, kBuiltInColumnPositions},
        PositionsCase{"SomeKeptTheOthersFillThePlacesLeftInOrder",
                      Kept{3, none, none, none, 0, none},
                      {3, 1, 2, 4, 0, 5}},
        PositionsCase{
            "APlaceTakenTwiceGoesToTheFirstColumn", Kept{2, none, 2, none, none, none}, {2, 0, 1, 3, 4, 5}},
        PositionsCase{"PlacesOutsideTheListAreNotKept", Kept{-1, none, 6, 99, 0, none}, {1, 2, 3, 4, 0, 5}}),
    [](const ::testing::TestParamInfo<PositionsCase>& row) { return row.param.name; });

} // namespace
} // namespace tamsik
