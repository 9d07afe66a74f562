/*
 * Checks the texts built from a drive letter and a label or network path; letters and paths come
 * out in lower case whatever case goes in.
 */
#include "platform/DriveText.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

TEST(DriveItemText, BracketsTheLowerCasedLabel) {
    EXPECT_EQ(DriveItemText('c', "/"), "c: [/]");
    EXPECT_EQ(DriveItemText('D', "/Home"), "d: [/home]");
    // An empty label still leaves its brackets.
    EXPECT_EQ(DriveItemText('e', ""), "e: []");
}

TEST(NetworkDriveItemText, ShowsTheLowerCasedPathWithoutBrackets) {
    EXPECT_EQ(NetworkDriveItemText('g', "//NAS/Public"), "g: //nas/public");
    EXPECT_EQ(NetworkDriveItemText('h', "Server:/Export"), "h: server:/export");
}

TEST(DriveOfLetter, IsTheLowerCaseLetterAndAColon) {
    EXPECT_EQ(DriveOfLetter('C'), "c:");
    EXPECT_EQ(DriveOfLetter('z'), "z:");
}

}  // namespace
}  // namespace qelm
