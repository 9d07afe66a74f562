/*
 * Checks the numbering of drive letters and the search for the drive that holds a folder, whose
 * result is an index into the given list, or -1 for none.
 */
#include "platform/Drives.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

const std::vector<Drive> SomeDrives = {
    {'c', "c: [/]", "/"}, {'d', "d: [/home]", "/home"}, {'e', "e: [/home/data]", "/home/data"}};

TEST(DriveNumberOf, NumbersTheLettersFromOneInEitherCase) {
    // static_assert needs DriveNumberOf to stay constexpr; a wrong number stops the build.
    static_assert(DriveNumberOf('a') == 1);
    static_assert(DriveNumberOf('C') == 3);
    static_assert(DriveNumberOf('c') == 3);
    static_assert(DriveNumberOf('z') == 26);
}

TEST(DriveHoldingFolder, IsTheDriveWithTheLongestMountPoint) {
    EXPECT_EQ(DriveHoldingFolder(SomeDrives, "/usr/bin"), 0);
    EXPECT_EQ(DriveHoldingFolder(SomeDrives, "/home/user"), 1);
    EXPECT_EQ(DriveHoldingFolder(SomeDrives, "/home/data/photos"), 2);
}

TEST(DriveHoldingFolder, HoldsTheMountPointItself) {
    EXPECT_EQ(DriveHoldingFolder(SomeDrives, "/home"), 1);
    EXPECT_EQ(DriveHoldingFolder(SomeDrives, "/"), 0);
}

TEST(DriveHoldingFolder, MatchesWholePathElementsOnly) {
    // "/home" is a text prefix of "/homework" but ends inside a path element, so only "/" at index
    // 0 matches.
    EXPECT_EQ(DriveHoldingFolder(SomeDrives, "/homework"), 0);
    EXPECT_EQ(DriveHoldingFolder(SomeDrives, "/home/database"), 1);
}

TEST(DriveHoldingFolder, IsNoneWithoutADriveThatHoldsTheFolder) {
    EXPECT_EQ(DriveHoldingFolder({{'d', "d: [/home]", "/home"}}, "/usr"), -1);
    EXPECT_EQ(DriveHoldingFolder({}, "/usr"), -1);
}

}  // namespace
}  // namespace qelm
