/*
 * Checks the arithmetic behind the pie chart without painting anything: the text of a slice's
 * share, the angles of the slices, and the shifting of marks that overlap. Angles are in degrees,
 * clockwise from twelve o'clock. Marks are rectangles placed in the order given, each kept clear
 * of those before it and inside the bounds.
 */
#include "views/widgets/PieLogic.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

TEST(ShareText, HasAtMostTwoDecimalsAndDropsTrailingZeros) {
    EXPECT_EQ(ShareText(1, 3), QStringLiteral("33.33 %"));
    EXPECT_EQ(ShareText(2, 3), QStringLiteral("66.67 %"));
    EXPECT_EQ(ShareText(1, 2), QStringLiteral("50 %"));
    EXPECT_EQ(ShareText(1, 8), QStringLiteral("12.5 %"));
    EXPECT_EQ(ShareText(37, 100), QStringLiteral("37 %"));
    EXPECT_EQ(ShareText(100, 100), QStringLiteral("100 %"));
}

TEST(ShareText, KeepsOneIntegerDigit) {
    EXPECT_EQ(ShareText(1, 200), QStringLiteral("0.5 %"));
    EXPECT_EQ(ShareText(3, 10000), QStringLiteral("0.03 %"));
    EXPECT_EQ(ShareText(0, 10), QStringLiteral("0 %"));
}

TEST(ShareText, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(ShareText(1, 16), QStringLiteral("6.25 %"));
    EXPECT_EQ(ShareText(1, 1600), QStringLiteral("0.06 %"));       // 0.0625
    EXPECT_EQ(ShareText(99999, 100000), QStringLiteral("100 %"));  // 99.999
}

TEST(ShareText, OfAnEmptyPieIsZero) {
    EXPECT_EQ(ShareText(0, 0), QStringLiteral("0 %"));
}

TEST(LegendEntryText, PutsTheShareBeforeTheLabel) {
    EXPECT_EQ(LegendEntryText(1000, 1000, QStringLiteral("使用中")),
              QStringLiteral("100 % 使用中"));
    // 234567 of 1234567 is 18.99994 percent, which rounds to 19.00 and then loses its zeros.
    EXPECT_EQ(LegendEntryText(234567, 1234567, QStringLiteral("使用中")),
              QStringLiteral("19 % 使用中"));
    EXPECT_EQ(LegendEntryText(1000000, 1234567, QStringLiteral("使用可能")),
              QStringLiteral("81 % 使用可能"));
}

TEST(SliceSweeps, RunClockwiseFromTwelveInTheOrderGiven) {
    // The total is 4, so one unit takes 360 / 4 = 90 degrees.
    const std::vector<SliceSweep> sweeps = SliceSweeps({1, 2, 1});
    ASSERT_EQ(sweeps.size(), 3u);
    EXPECT_DOUBLE_EQ(sweeps[0].start, 0);
    EXPECT_DOUBLE_EQ(sweeps[0].sweep, 90);
    EXPECT_DOUBLE_EQ(sweeps[1].start, 90);
    EXPECT_DOUBLE_EQ(sweeps[1].sweep, 180);
    EXPECT_DOUBLE_EQ(sweeps[2].start, 270);
    EXPECT_DOUBLE_EQ(sweeps[2].sweep, 90);
}

TEST(SliceSweeps, ZeroSlicesTakeNoAngle) {
    // The total is 20, 18 degrees a unit: 5 takes 90 and 15 takes 270. A zero slice keeps its
    // place in the result, starting where the one before it ended.
    const std::vector<SliceSweep> sweeps = SliceSweeps({0, 5, 0, 15});
    EXPECT_DOUBLE_EQ(sweeps[0].sweep, 0);
    EXPECT_DOUBLE_EQ(sweeps[1].sweep, 90);
    EXPECT_DOUBLE_EQ(sweeps[2].sweep, 0);
    EXPECT_DOUBLE_EQ(sweeps[2].start, 90);
    EXPECT_DOUBLE_EQ(sweeps[3].sweep, 270);
    EXPECT_DOUBLE_EQ(PieTotal({0, 5, 0, 15}), 20);
}

TEST(SliceSweeps, OfOnlyZeroSlicesAreEmpty) {
    // The total is zero here, so a share cannot be had by dividing by it.
    for (const SliceSweep& sweep : SliceSweeps({0, 0})) {
        EXPECT_DOUBLE_EQ(sweep.sweep, 0);
    }
}

TEST(SeparateMarks, KeepsMarksThatOverlapNothing) {
    const std::vector<QRectF> wanted = {{10, 10, 40, 14}, {60, 10, 40, 14}};
    EXPECT_EQ(SeparateMarks(wanted, {true, false}, {0, 0, 200, 100}), wanted);
}

TEST(SeparateMarks, MovesALaterMarkAwayFromThePieUntilItIsFree) {
    const std::vector<QRectF> marks =
        SeparateMarks({{10, 50, 40, 14}, {20, 55, 40, 14}, {30, 45, 40, 14}}, {true, true, false},
                      {0, 0, 200, 100});
    EXPECT_EQ(marks[0], QRectF(10, 50, 40, 14));
    // The first mark covers y 50 to 64, so the second goes down from 55 to 64. The third goes up
    // from 45 to 50 - 14 = 36. Marks that only touch do not overlap.
    EXPECT_EQ(marks[1], QRectF(20, 64, 40, 14));
    EXPECT_EQ(marks[2], QRectF(30, 36, 40, 14));
}

TEST(SeparateMarks, TurnsBackAtTheEdge) {
    const std::vector<QRectF> marks =
        SeparateMarks({{10, 80, 40, 14}, {10, 82, 40, 14}}, {true, true}, {0, 0, 200, 100});
    // Downwards the mark would have to start at 94 and end at 108, past the bottom at 100, so it
    // goes above the first: 80 - 14 = 66.
    EXPECT_EQ(marks[1], QRectF(10, 66, 40, 14));
}

}  // namespace
}  // namespace qelm
