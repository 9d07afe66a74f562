/*
 * Checks by two small tables how option choices become numbers: a sort item's index becomes a
 * column, and four ticked boxes become one bit mask.
 */
#include "engine/ScanOptions.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

TEST(ScanOptions, TheSortItemsGiveTheirColumnsAndNoItemGivesNameOrder) {
    // Item 3 gives column 5, so index and column differ; -1 and 4 fall back to 0.
    const struct {
        int index;
        std::int32_t column;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 5}, {4, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SortColumnOfItem(c.index), c.column) << c.index;
    }
}

TEST(ScanOptions, TheAttributeBoxesAddTheirBits) {
    const struct {
        std::array<bool, 4> ticked;
        // The boxes stand for 32, 4, 2 and 1 in that order, which add up to 39.
        std::int32_t mask;
    } cases[] = {
        {{true, true, true, true}, 39},    {{false, false, false, false}, 0},
        {{true, false, false, false}, 32}, {{false, true, false, false}, 4},
        {{false, false, true, false}, 2},  {{false, false, false, true}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AttributeMaskOf(c.ticked), c.mask);
    }
    EXPECT_EQ(AllAttributeBoxes, 39);
}

}  // namespace
}  // namespace qelm
