// The capacity window's line of what a scan found of the drive's used space, and its tip of
// what the scan did not count.

#include "viewlogic/ScanCoverage.h"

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
        {2, 1, "調べたファイル: 200.0 % (ドライブの使用領域 1 バイトのうち)"},
        {9999, 1000, "調べたファイル: 999.9 % (ドライブの使用領域 1,000 バイトのうち)"},
        // Past 999.9 % the figure says nothing more; the tip gives it (see below).
        {99995, 10000, "調べたファイル: 1000 % 以上 (ドライブの使用領域 10,000 バイトのうち)"},
        {3221226209.0L, 1048576,
         "調べたファイル: 1000 % 以上 (ドライブの使用領域 1,048,576 バイトのうち)"},
        // Beyond what 64 bits of bytes would hold, as the tables' sums may be.
        {1e22L, 9223372036854775807,
         "調べたファイル: 1000 % 以上 (ドライブの使用領域 9,223,372,036,854,775,807 バイトのうち)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CoverageLine(c.seen, c.used), c.line) << c.line;
    }
}

// The figure of a share the line shows as "1000 % 以上", and why it is that large, in the tip.
TEST(ScanCoverage, TipsTheFigureOfAShareTooLargeForTheLine) {
    const testing::LocaleGuard comma({",", ":"});
    const std::string reason = " % (ファイルの大きさがディスク上で使う領域より大きいため)";
    const struct {
        long double seen;
        std::int64_t used;
        std::string line;
    } cases[] = {
        {9999, 1000, ""},
        {1234, 0, ""},
        {99995, 10000, "調べたファイルは使用領域の 1,000.0" + reason},
        {3221226209.0L, 1048576, "調べたファイルは使用領域の 307,200.1" + reason},
        {1e22L, 9223372036854775807, "調べたファイルは使用領域の 108,420.2" + reason},
        // A drive of sparse files, as one was seen.
        {4547630725103.0L, 51216384, "調べたファイルは使用領域の 8,879,249.9" + reason},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShareBeyondLine(c.seen, c.used), c.line) << c.line;
    }

    ScanState state;
    state.Result.FolderTable.appendRecord(
        {FolderTable::RootMark, FolderTable::RootMark, 0, "c:", 0, "c:"}, "/");
    state.Result.FolderTable.setCounts(0, {0, 0, 3221226209.0L});
    state.Result.Gaps.blocksReported = true;
    state.Result.Gaps.longerFiles = 3;
    state.Result.Gaps.beyondBlocks = 3220177633.0L;
    const ScanCoverage coverage = ScanCoverageOf(state.Result, 1048576);
    EXPECT_EQ(coverage.line,
              "調べたファイル: 1000 % 以上 (ドライブの使用領域 1,048,576 バイトのうち)");
    EXPECT_EQ(coverage.tip,
              "数えていないもの:\n階層の制限で調べなかったフォルダ: 0 個\n"
              "ドットで始まる名前のため飛ばしたフォルダ: 0 個\n読めなかったフォルダ: 0 個\n"
              "越えなかったマウントポイント: 0 個\n"
              "使用領域より多く数えたもの:\n長さで数えたスパースファイル: 3 個 "
              "(ディスク上の領域より 3,220,177,633 バイト多い)\n"
              "調べたファイルは使用領域の 307,200.1" +
                  reason);
}

TEST(ScanCoverage, GroupsTheDigitsWithTheLocalesSeparator) {
    const testing::LocaleGuard german({".", ":"});
    EXPECT_EQ(CoverageLine(186032455680.0L, 186032455680 * 2),
              "調べたファイル: 50.0 % (ドライブの使用領域 372.064.911.360 バイトのうち)");
    const testing::LocaleGuard swiss({"'", ":"});
    EXPECT_EQ(CoverageLine(1, 0), "調べたファイル: 1 バイト (ドライブの使用領域 0 バイトのうち)");
    EXPECT_EQ(CoverageLine(5e6L, 1000),
              "調べたファイル: 1000 % 以上 (ドライブの使用領域 1'000 バイトのうち)");
    EXPECT_EQ(ShareBeyondLine(5e6L, 1000),
              "調べたファイルは使用領域の 500'000.0 % "
              "(ファイルの大きさがディスク上で使う領域より大きいため)");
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

// The folders the patterns left out are named where there are patterns, none left out
// included, and where a scan without patterns of its own holds some (another program's).
TEST(ScanCoverage, TipsTheFoldersThePatternsLeftOut) {
    ScanChoices patterns;
    patterns.allLevels = true;
    patterns.dotFolders = true;
    ScanChoices none = patterns;
    patterns.exclusions = ExclusionPatterns({"node_modules"});
    ScanGaps nothing;
    ScanGaps some;
    some.excludedFolders = 1234;
    const char* before =
        "数えていないもの:\n読めなかったフォルダ: 0 個\n越えなかったマウントポイント: 0 個";
    EXPECT_EQ(GapsTip(nothing, none, 0), before);
    EXPECT_EQ(GapsTip(nothing, patterns, 0), std::string(before) + "\n除外したフォルダ: 0 個");
    EXPECT_EQ(GapsTip(some, patterns, 0), std::string(before) + "\n除外したフォルダ: 1,234 個");
    EXPECT_EQ(GapsTip(some, none, 0), std::string(before) + "\n除外したフォルダ: 1,234 個");
}

// The folders' own space is named as not counted where sizes are lengths, with its amount
// where every folder told it; what the totals count beyond the space the files take is named
// with its cause.
TEST(ScanCoverage, TipsTheFoldersOwnSpaceAndWhatPassesTheBlocks) {
    const testing::LocaleGuard comma({",", ":"});
    ScanChoices complete;
    complete.allLevels = true;
    complete.dotFolders = true;
    ScanChoices onDisk = complete;
    onDisk.diskUsage = true;
    const std::string start =
        "数えていないもの:\n読めなかったフォルダ: 0 個\n"
        "越えなかったマウントポイント: 0 個";
    const auto gapsWith = [](auto change) {
        ScanGaps gaps;
        gaps.blocksReported = true;
        change(gaps);
        return gaps;
    };
    const ScanGaps folders = gapsWith([](ScanGaps& g) { g.folderBytes = 1813000000; });
    const ScanGaps someUnknown = gapsWith([](ScanGaps& g) {
        g.folderBytes = 4096;
        g.folderBytesKnown = false;
    });
    const ScanGaps unknown = gapsWith([](ScanGaps& g) { g.folderBytesKnown = false; });
    const ScanGaps sparse = gapsWith([](ScanGaps& g) {
        g.longerFiles = 3;
        g.beyondBlocks = 5368709120.0L;
    });
    const ScanGaps linked = gapsWith([](ScanGaps& g) {
        g.repeatedNames = 1200;
        g.repeatedBytes = 987654321;
    });
    ScanGaps noBlocks = sparse;
    noBlocks.blocksReported = false;
    ScanGaps both = sparse;
    both.repeatedNames = 1;
    both.repeatedBytes = 10;
    const struct {
        ScanGaps gaps;
        ScanChoices choices;
        std::string tip;
    } cases[] = {
        {folders, complete, start + "\nフォルダ自身がディスク上で使う領域: 1,813,000,000 バイト"},
        {folders, onDisk, start},
        {someUnknown, complete, start + "\nフォルダ自身がディスク上で使う領域: 4,096 バイト以上"},
        {unknown, complete, start + "\nフォルダ自身がディスク上で使う領域 (大きさは分かりません)"},
        {sparse, complete,
         start + "\n使用領域より多く数えたもの:\n長さで数えたスパースファイル: 3 個 "
                 "(ディスク上の領域より 5,368,709,120 バイト多い)"},
        // Where the drive tells no blocks, every length would pass them.
        {noBlocks, complete, start},
        {linked, onDisk,
         start + "\n使用領域より多く数えたもの:\n名前ごとに数えたハードリンク: 1,200 個 "
                 "(二つ目からの名前で 987,654,321 バイト)"},
        {both, complete,
         start + "\n使用領域より多く数えたもの:\n長さで数えたスパースファイル: 3 個 "
                 "(ディスク上の領域より 5,368,709,120 バイト多い)\n"
                 "名前ごとに数えたハードリンク: 1 個 (二つ目からの名前で 10 バイト)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GapsTip(c.gaps, c.choices, 0), c.tip) << c.tip;
    }
}

// A complete scan that was stopped names the folders it found but did not list, and from
// which depth on.
TEST(ScanCoverage, TipsWhatAStoppedScanDidNotList) {
    const testing::LocaleGuard comma({",", ":"});
    ScanChoices complete;
    complete.allLevels = true;
    complete.dotFolders = true;
    ScanGaps stopped;
    stopped.stopped = true;
    stopped.foldersNotListed = 12345;
    stopped.firstDepthNotListed = 4;
    ScanGaps nothingLeft = stopped;
    nothingLeft.foldersNotListed = 0;
    EXPECT_EQ(GapsTip(stopped, complete, 1),
              "数えていないもの:\n中止したため調べなかったフォルダ: 12,345 個 (4 階層目から下)\n"
              "読めなかったフォルダ: 1 個\n越えなかったマウントポイント: 0 個");
    EXPECT_EQ(GapsTip(nothingLeft, complete, 0),
              "数えていないもの:\n中止したため調べなかったフォルダ: 0 個\n"
              "読めなかったフォルダ: 0 個\n越えなかったマウントポイント: 0 個");
}

TEST(ScanCoverage, ReadsTheRootsTotalAndTheChoicesTheTablesWereScannedWith) {
    ScanState state;
    EXPECT_EQ(ScanCoverageOf(state.Result, 10).line,
              "調べたファイル: 0.0 % (ドライブの使用領域 10 バイトのうち)");
    state.Result.FolderTable.appendRecord(
        {FolderTable::RootMark, FolderTable::RootMark, 0, "c:", 0, "c:"}, "/");
    state.Result.FolderTable.setCounts(0, {0, 0, 1E15L});
    ASSERT_EQ(state.Result.FolderTable.field(0, FolderField::ByteCount), "1E15");
    state.Result.Choices.allLevels = true;
    state.Run.Choices.dotFolders = true;  // read for the next scan, not this one
    state.Result.UnreadableFolders.resize(3);
    const ScanCoverage coverage = ScanCoverageOf(state.Result, 2000000000000000);
    EXPECT_EQ(coverage.line,
              "調べたファイル: 50.0 % (ドライブの使用領域 2,000,000,000,000,000 バイトのうち)");
    EXPECT_EQ(coverage.tip,
              "数えていないもの:\nドットで始まる名前のため飛ばしたフォルダ: 0 個\n"
              "読めなかったフォルダ: 3 個\n越えなかったマウントポイント: 0 個");
}

TEST(ScanCoverage, TellsTheChangeSinceTheHistorysLastScanSignedAndGrouped) {
    const struct {
        long double change;
        const char* line;
    } cases[] = {
        {1234567890, "前回 (2027-01-01) から +1,234,567,890 バイト"},
        {-4096, "前回 (2027-01-01) から -4,096 バイト"},
        {0, "前回 (2027-01-01) から 0 バイト"},
        {1e16L, "前回 (2027-01-01) から +10,000,000,000,000,000 バイト"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HistoryChangeLine("2027-01-01", c.change), c.line);
    }
}

}  // namespace
}  // namespace qelm
