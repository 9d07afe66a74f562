/*
 * Checks which part of a program's path counts as its folder, above all when the final slash is
 * dropped and when it stays.
 */
#include "app/ExeFolder.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

TEST(ExeFolderOf, IsTheFolderWithoutItsLastSlash) {
    EXPECT_EQ(ExeFolderOf("/usr/local/bin/qelm"), "/usr/local/bin");
    EXPECT_EQ(ExeFolderOf("/opt/qelm/qelm"), "/opt/qelm");
}

TEST(ExeFolderOf, KeepsTheRootFoldersSlash) {
    EXPECT_EQ(ExeFolderOf("/qelm"), "/");
}

TEST(ExeFolderOf, KeepsASlashAfterAnotherSlash) {
    // The slash before the name follows another one, so both stay.
    EXPECT_EQ(ExeFolderOf("/tools//qelm"), "/tools//");
}

TEST(ExeFolderOf, IsEmptyForANameWithoutFolder) {
    EXPECT_EQ(ExeFolderOf("qelm"), "");
}

}  // namespace
}  // namespace qelm
