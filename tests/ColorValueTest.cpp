/*
 * Checks ColorOfValue against colours given channel by channel, with red in the low byte and blue
 * in the third.
 */
#include "views/widgets/ColorValue.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

TEST(ColorOfValue, HasRedInTheLowByte) {
    EXPECT_EQ(ColorOfValue(255), QColor(0xFF, 0, 0));
    EXPECT_EQ(ColorOfValue(16711680), QColor(0, 0, 0xFF));
    EXPECT_EQ(ColorOfValue(65280), QColor(0, 0xFF, 0));        // lime
    EXPECT_EQ(ColorOfValue(16711935), QColor(0xFF, 0, 0xFF));  // fuchsia
    // 8421440 is 0x808040: 0x40 red, 0x80 green, 0x80 blue. Unequal ends reveal a swapped order.
    EXPECT_EQ(ColorOfValue(8421440), QColor(0x40, 0x80, 0x80));
    EXPECT_EQ(ColorOfValue(16744576), QColor(0x80, 0x80, 0xFF));
    EXPECT_EQ(ColorOfValue(16777088), QColor(0x80, 0xFF, 0xFF));
    EXPECT_EQ(ColorOfValue(12632256), QColor(0xC0, 0xC0, 0xC0));  // silver
}

}  // namespace
}  // namespace qelm
