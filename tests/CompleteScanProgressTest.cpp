// What a complete scan shows while it runs: its status line and the progress bar's position.

#include "app/CompleteScanProgress.h"

#include <gtest/gtest.h>

#include "LocaleGuard.h"

namespace qelm {
namespace {

TEST(CompleteScanProgress, TellsTheFoldersAndFilesFoundSoFarGrouped) {
    const testing::LocaleGuard comma({",", ":"});
    EXPECT_EQ(CompleteScanStatus({}), "ディスクを調べています (フォルダ 0 個、ファイル 0 個)");
    EXPECT_EQ(CompleteScanStatus({1234, 5678901, 1e12L}),
              "ディスクを調べています (フォルダ 1,234 個、ファイル 5,678,901 個)");
    const testing::LocaleGuard dot({".", ":"});
    EXPECT_EQ(CompleteScanStatus({1000, 7, 0}),
              "ディスクを調べています (フォルダ 1.000 個、ファイル 7 個)");
}

TEST(CompleteScanProgress, MovesTheBarByTheBytesFoundAgainstTheUsedSpace) {
    const struct {
        long double bytes;
        std::int64_t used;
        int position;
    } cases[] = {
        {0, 1000, 0},
        {1, 1000, 1},
        {999, 1000, 999},
        {3221226209.0L, 6000000000, 536},
        {1000, 1000, 1000},
        // More found than used (sparse files, hard links counted twice): the bar stays full.
        {5000, 1000, 1000},
        {1e30L, 1, 1000},
        // The used space unknown or none: the bar does not move.
        {500, 0, 0},
        {500, -1, 0},
    };
    for (const auto& c : cases) {
        LevelScan::Found found;
        found.bytes = c.bytes;
        EXPECT_EQ(CompleteScanPosition(found, c.used, CompleteScanMaximum), c.position)
            << static_cast<double>(c.bytes) << " of " << c.used;
    }
}

// Sparse files and files of several names count by their blocks, each file's once, whatever
// sizes the scan shows: the bar is not full before the end. A drive that tells no blocks at all
// leaves the bytes.
TEST(CompleteScanProgress, MovesTheBarByTheBlocksFoundWhateverTheSizesShown) {
    const struct {
        long double bytes;
        long double blocks;
        std::int64_t used;
        int position;
    } cases[] = {
        {3221226209.0L, 110592, 400000, 276},
        {3221226209.0L, 400000, 400000, 1000},
        {5000, 2500, 10000, 250},
        {100, 0, 1000, 100},
        {0, 0, 1000, 0},
    };
    for (const auto& c : cases) {
        LevelScan::Found found;
        found.bytes = c.bytes;
        found.blocks = c.blocks;
        EXPECT_EQ(CompleteScanPosition(found, c.used, CompleteScanMaximum), c.position)
            << static_cast<double>(c.blocks) << " of " << c.used;
    }
}

}  // namespace
}  // namespace qelm
