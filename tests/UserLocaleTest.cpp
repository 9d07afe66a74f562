#include "platform/UserLocale.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

TEST(TimeSeparatorOfFormat, IsThePunctuationBetweenHourAndMinute) {
    EXPECT_EQ(TimeSeparatorOfFormat("%H:%M:%S"), ":");
    EXPECT_EQ(TimeSeparatorOfFormat("%H.%M.%S"), ".");
    EXPECT_EQ(TimeSeparatorOfFormat("%I:%M:%S %p"), ":");
    EXPECT_EQ(TimeSeparatorOfFormat("%OH.%OM"), ".");
    EXPECT_EQ(TimeSeparatorOfFormat("%k h %M"), ":");
}

TEST(TimeSeparatorOfFormat, OfTheShortFormsIsAColon) {
    EXPECT_EQ(TimeSeparatorOfFormat("%T"), ":");
    EXPECT_EQ(TimeSeparatorOfFormat("%R"), ":");
    EXPECT_EQ(TimeSeparatorOfFormat("%r"), ":");
}

TEST(TimeSeparatorOfFormat, IsAColonWhereTheFormatWritesWords) {
    EXPECT_EQ(TimeSeparatorOfFormat("%H時%M分%S秒"), ":");
    EXPECT_EQ(TimeSeparatorOfFormat(""), ":");
    EXPECT_EQ(TimeSeparatorOfFormat("%M minutes"), ":");
}

TEST(UserLocale, GivesSeparatorsAlsoInTheCLocale) {
    EXPECT_FALSE(UserThousandsSeparator().empty());
    EXPECT_EQ(UserTimeSeparator().size(), 1u);
}

}  // namespace
}  // namespace qelm
