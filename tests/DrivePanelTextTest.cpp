/*
 * Checks the wording of byte amounts: digits grouped by commas, then a unit, which ByteAmountText
 * writes in half-width katakana and ReservedSpaceText in full-width.
 */
#include "app/DrivePanelText.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

TEST(ByteAmountText, GroupsTheDigitsInThrees) {
    EXPECT_EQ(ByteAmountText(1234567), "1,234,567 ﾊﾞｲﾄ");
    EXPECT_EQ(ByteAmountText(234567), "234,567 ﾊﾞｲﾄ");
    // 1000 and 999 stand on either side of the first comma.
    EXPECT_EQ(ByteAmountText(1000), "1,000 ﾊﾞｲﾄ");
    EXPECT_EQ(ByteAmountText(999), "999 ﾊﾞｲﾄ");
    EXPECT_EQ(ByteAmountText(1), "1 ﾊﾞｲﾄ");
}

TEST(ByteAmountText, WritesZeroAsZero) {
    EXPECT_EQ(ByteAmountText(0), "0 ﾊﾞｲﾄ");
}

// Both amounts exceed 4,294,967,295, so passing them through an unsigned 32-bit integer would
// change the digits.
TEST(ByteAmountText, HoldsDrivesBeyond32Bits) {
    EXPECT_EQ(ByteAmountText(270553174016), "270,553,174,016 ﾊﾞｲﾄ");
    EXPECT_EQ(ByteAmountText(4000787030016), "4,000,787,030,016 ﾊﾞｲﾄ");
}

TEST(ByteAmountText, KeepsTheSignOfANegativeAmount) {
    EXPECT_EQ(ByteAmountText(-1), "-1 ﾊﾞｲﾄ");
}

TEST(ReservedSpaceText, TellsTheAdministratorsShareInBytes) {
    EXPECT_EQ(ReservedSpaceText(12345678), "管理者用の予約領域: 12,345,678 バイト");
    EXPECT_EQ(ReservedSpaceText(999), "管理者用の予約領域: 999 バイト");
}

}  // namespace
}  // namespace qelm
