// The capacity window's line of what a scan found of the drive's used space, and its tip of
// what the scan did not count.

#include "views/ScanCoverage.h"

#include <gtest/gtest.h>

#include "LocaleGuard.h"

namespace qelm {
namespace {

TEST(ScanCoverage, GivesTheShareOfTheUsedSpaceWithOneDecimalAndTheAmountGrouped) {
    const struct {
        long double seen;
        std::int64_t used;
        const char* line;
    } cases[] = {
        {64922326528.0L, 186032455680,
         "調べたファイル: 34.9 % (ドライブの使用領域 186,032,455,680 バイトのうち)"},
        {0, 0, "調べたファイル: 0 バイト (ドライブの使用領域 0 バイトのうち)"},
        {1234, 0, "調べたファイル: 1,234 バイト (ドライブの使用領域 0 バイトのうち)"},
        {0, 4096, "調べたファイル: 0.0 % (ドライブの使用領域 4,096 バイトのうち)"},
        {1, 3, "調べたファイル: 33.3 % (ドライブの使用領域 3 バイトのうち)"},
        {2, 3, "調べたファイル: 66.7 % (ドライブの使用領域 3 バイトのうち)"},
        // Halves away from zero; whole shares keep their decimal.
        {1, 2000, "調べたファイル: 0.1 % (ドライブの使用領域 2,000 バイトのうち)"},
        {5, 5, "調べたファイル: 100.0 % (ドライブの使用領域 5 バイトのうち)"},
        // More seen than used: files whose sizes pass the blocks they take, such as sparse ones.
        {3221226209.0L, 1048576,
         "調べたファイル: 307,200.1 % (ドライブの使用領域 1,048,576 バイトのうち)"},
        // Beyond what 64 bits of bytes would hold, as the tables' sums may be.
        {1e22L, 9223372036854775807,
         "調べたファイル: 108,420.2 % (ドライブの使用領域 9,223,372,036,854,775,807 バイトのうち)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CoverageLine(c.seen, c.used), c.line) << c.line;
    }
}

TEST(ScanCoverage, GroupsTheDigitsWithTheLocalesSeparator) {
    const testing::LocaleGuard german({".", ":"});
    EXPECT_EQ(CoverageLine(186032455680.0L, 186032455680 * 2),
              "調べたファイル: 50.0 % (ドライブの使用領域 372.064.911.360 バイトのうち)");
    const testing::LocaleGuard swiss({"'", ":"});
    EXPECT_EQ(CoverageLine(1, 0), "調べたファイル: 1 バイト (ドライブの使用領域 0 バイトのうち)");
    EXPECT_EQ(CoverageLine(5e6L, 1000),
              "調べたファイル: 500'000.0 % (ドライブの使用領域 1'000 バイトのうち)");
}

TEST(ScanCoverage, TipsWhatTheScanKnowsItDidNotCountForItsChoices) {
    ScanGaps gaps;
    gaps.foldersNotListed = 1234;
    gaps.dotFoldersSkipped = 5;
    gaps.mountPointsNotCrossed = 2;
    ScanChoices every;
    every.allLevels = true;
    every.dotFolders = true;
    ScanGaps known = gaps;
    known.deletedOpenKnown = true;
    known.deletedOpenFiles = 3;
    known.deletedOpenBytes = 4500000000;
    const struct {
        ScanGaps gaps;
        ScanChoices choices;
        std::size_t unreadable;
        const char* tip;
    } cases[] = {
        {gaps,
         {},
         0,
         "数えていないもの:\n階層の制限で調べなかったフォルダ: 1,234 個\n"
         "ドットで始まる名前のため飛ばしたフォルダ: 5 個\n読めなかったフォルダ: 0 個\n"
         "越えなかったマウントポイント: 2 個"},
        // A complete scan lists every level, one with dot folders skips none.
        {gaps, every, 7,
         "数えていないもの:\n読めなかったフォルダ: 7 個\n越えなかったマウントポイント: 2 個"},
        {known, every, 0,
         "数えていないもの:\n読めなかったフォルダ: 0 個\n越えなかったマウントポイント: 2 個\n"
         "削除されたが開かれたままのファイル: 3 個 (4,500,000,000 バイト)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GapsTip(c.gaps, c.choices, c.unreadable), c.tip);
    }
}

TEST(ScanCoverage, ReadsTheRootsTotalAndTheChoicesTheTablesWereScannedWith) {
    ScanState state;
    EXPECT_EQ(ScanCoverageOf(state, 10).line,
              "調べたファイル: 0.0 % (ドライブの使用領域 10 バイトのうち)");
    state.FolderTable.appendRecord({FolderTable::RootMark, FolderTable::RootMark, 0, "c:", 0, "c:"},
                                   "/");
    state.FolderTable.setCounts(0, {0, 0, 1E15L});
    ASSERT_EQ(state.FolderTable.field(0, FolderField::ByteCount), "1E15");
    state.LastScannedChoices.allLevels = true;
    state.Choices.dotFolders = true;  // read for the next scan, not this one
    state.UnreadableFolders.resize(3);
    const ScanCoverage coverage = ScanCoverageOf(state, 2000000000000000);
    EXPECT_EQ(coverage.line,
              "調べたファイル: 50.0 % (ドライブの使用領域 2,000,000,000,000,000 バイトのうち)");
    EXPECT_EQ(coverage.tip,
              "数えていないもの:\nドットで始まる名前のため飛ばしたフォルダ: 0 個\n"
              "読めなかったフォルダ: 3 個\n越えなかったマウントポイント: 0 個");
}

}  // namespace
}  // namespace qelm
