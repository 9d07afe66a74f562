/*
 * Checks the texts that the file window shows for one folder: the grid rows, the caption and the
 * capacity labels. The fixture scans a small in-memory drive and rolls up the subtree totals,
 * after which each test adjusts the view settings or the tables and builds the view again. Grid
 * cells lie in one flat store, four to a row, with the file rows first and the summary rows after
 * them. The summary rows count the folder's own files that are shown, while the capacity labels
 * count its whole subtree.
 */
#include "viewlogic/FolderView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanFixture.h"
#include "engine/TotalsRollup.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

using testing::LevelHook;
using testing::RecordingTree;
using testing::ScanDrive;

constexpr LocalTime Y1997{1997, 6, 19, 22, 5, 0};
constexpr LocalTime Y2001{2001, 1, 2, 3, 4, 0};

// c: holds DOCS (A.TXT, B.DAT), MIXED (four files to sort) and DOCS\SUB with one big file; the
// root has no files of its own.
class FolderViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string docs = fs_.addFolder("/", "DOCS");
        fs_.addFile(docs, "A.TXT", 512, 33, Y1997);
        fs_.addFile(docs, "B.DAT", 0, 32, Y1997);
        fs_.addFile(fs_.addFolder(docs, "SUB"), "X.BIN", 3000000000, 32, Y1997);
        const std::string mixed = fs_.addFolder("/", "MIXED");
        fs_.addFile(mixed, "B.C", 200, 32, Y1997);
        fs_.addFile(mixed, "A.CPP", 100, 33, Y2001);
        fs_.addFile(mixed, "C", 100, 34, Y1997);
        fs_.addFile(mixed, "D.C", 1234567, 36, Y2001);
        RecordingTree tree;
        LevelHook hook;
        ScanDrive(state_, fs_, "/", tree, hook);
        // Adds the subfolders' counts to their parents, so it must follow the scan; the capacity
        // labels read these sums.
        SubDirSum(state_.Result.FolderTable);
        // 39 is 32 + 4 + 2 + 1, so it shares a bit with every file made above (32, 33, 34 and 36)
        // and hides none.
        state_.View.AttributeMask = 39;
    }

    std::size_t recordOf(std::string_view path) const {
        return testing::FolderRecordOf(state_, path);
    }

    // The grid's rows, each as its four texts joined by "|".
    std::vector<std::string> rowsOf(std::string_view path) const {
        const FolderView view = BuildFolderView(state_.Result, state_.View, recordOf(path));
        std::vector<std::string> rows;
        for (std::size_t r = 0; r < view.rowCount(); ++r) {
            std::string row;
            for (std::size_t c = 0; c < FolderView::GridColumns; ++c) {
                // Cell c of row r is entry 4 * r + c; row 2, column 1 is entry 9, for instance.
                row += std::string(c > 0 ? "|" : "") + std::string(view.rows.read(4 * r + c));
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The names of the file rows in order.
    std::string namesOf(std::string_view path) const {
        const FolderView view = BuildFolderView(state_.Result, state_.View, recordOf(path));
        std::string names;
        // Stops at the file rows, leaving the summary rows out. A blank follows each name, so
        // expected texts end in one, and a folder with nothing to show gives an empty text.
        for (std::size_t r = 0; r < view.files; ++r) {
            names += std::string(view.rows.read(4 * r)) + " ";
        }
        return names;
    }

    MemoryFileSystem fs_;
    ScanState state_;
};

// Sizes are filled with dashes to twelve characters: 512 gets nine and 0 gets eleven. The summary
// says 512 bytes in 2 files, as X.BIN lies in SUB; the labels include it and reach 3 files and
// 3,000,000,512 bytes.
TEST_F(FolderViewTest, ShowsTheFolderOfTheWorkedExample) {
    EXPECT_EQ(rowsOf("c:\\DOCS"), (std::vector<std::string>{
                                      "A.TXT|97-06-19 22:05|---------512|  R",
                                      "B.DAT|97-06-19 22:05|-----------0|   ",
                                      "|||",
                                      "    512 バイト|||",
                                      "    2 個のファイルがあります  |||",
                                      "|||",
                                  }));
    const FolderView view = BuildFolderView(state_.Result, state_.View, recordOf("c:\\DOCS"));
    EXPECT_EQ(view.caption, "ファイル   c:\\DOCS");
    EXPECT_EQ(view.capacityLabels,
              (std::array<std::string, 4>{"c:\\DOCS", "1 個のﾌｫｰﾙﾀﾞ", "3 個のﾌｧｲﾙ",
                                          "3,000,000,512 ﾊﾞｲﾄのﾌｧｲﾙがあります"}));
}

TEST_F(FolderViewTest, AFolderWithoutOwnFilesShowsItsSubtreeTotals) {
    EXPECT_EQ(rowsOf("c: [data]"),
              (std::vector<std::string>{"|||", "    0 バイト|||",
                                        "    0 個のファイルがあります  |||", "|||"}));
    const FolderView root = BuildFolderView(state_.Result, state_.View, 0);
    EXPECT_EQ(root.caption, "ファイル   c: [data]");
    // DOCS, SUB and MIXED make 3 folders; 2 + 1 + 4 make 7 files. The bytes are 3,000,000,512 of
    // DOCS and 1,234,967 of MIXED.
    EXPECT_EQ(root.capacityLabels[1], "3 個のﾌｫｰﾙﾀﾞ");
    EXPECT_EQ(root.capacityLabels[2], "7 個のﾌｧｲﾙ");
    EXPECT_EQ(root.capacityLabels[3], "3,001,235,479 ﾊﾞｲﾄのﾌｧｲﾙがあります");
    EXPECT_EQ(BuildFolderView(state_.Result, state_.View, recordOf("c:\\DOCS\\SUB")).rows.read(0),
              "X.BIN");
    // Entry 2 is the size cell of the first row. The value is above the signed 32-bit range and
    // must come through whole.
    EXPECT_EQ(BuildFolderView(state_.Result, state_.View, recordOf("c:\\DOCS\\SUB")).rows.read(2),
              "--3000000000");
}

TEST_F(FolderViewTest, AFolderWhoseFilesWouldStartPastTwoToThe31EntriesShowsItsRange) {
    // A folder without own files after 357,913,942 files of other folders.
    FolderTable& folders = state_.Result.FolderTable;
    const std::size_t sub = recordOf("c:\\DOCS\\SUB");
    // 357,913,942 * 6 is 2,147,483,652, the first multiple of six past 2^31. First and end are
    // equal, so the range is empty and no file record is read, though the table holds just seven.
    folders.setFirstFile(sub, 357913942);
    folders.setEndFile(sub, 357913942);
    EXPECT_EQ(rowsOf("c:\\DOCS\\SUB"),
              (std::vector<std::string>{"|||", "    0 バイト|||",
                                        "    0 個のファイルがあります  |||", "|||"}));
}

// Ties show the second key: A.CPP and C are both 100 bytes and come in name order, as do the two
// files of each date. Dates compare by their two-digit year, which puts 2001 ahead of 1997.
TEST_F(FolderViewTest, SortsByTheChosenFieldAloneWithEqualKeysInNameOrder) {
    const struct {
        std::int32_t sortColumn;
        const char* names;
    } cases[] = {
        {0, "A.CPP B.C C D.C "},
        {1, "A.CPP D.C B.C C "},  // 01-... before 97-...
        {2, "A.CPP C B.C D.C "},
        {5, "C B.C D.C A.CPP "},  // no extension first, .C before .CPP
    };
    for (const auto& c : cases) {
        state_.View.SortColumn = c.sortColumn;
        EXPECT_EQ(namesOf("c:\\MIXED"), c.names) << c.sortColumn;
    }
}

// Each row's record and place among like names stay with the row in every order.
TEST_F(FolderViewTest, EveryRowKeepsItsRecordInEveryOrder) {
    for (const std::int32_t sortColumn : {0, 1, 2, 5}) {
        state_.View.SortColumn = sortColumn;
        const FolderView view = BuildFolderView(state_.Result, state_.View, recordOf("c:\\MIXED"));
        ASSERT_EQ(view.fileRecords.size(), 4U);
        ASSERT_EQ(view.sameNameRanks.size(), 4U);
        for (std::size_t r = 0; r < view.files; ++r) {
            // The record number is the way back from a sorted row to the file table, so name and
            // size must both agree with it.
            EXPECT_EQ(view.rows.read(4 * r), state_.Result.FileTable.rawName(view.fileRecords[r]))
                << sortColumn << " row " << r;
            EXPECT_EQ(
                view.rows.read(4 * r + 2).substr(view.rows.read(4 * r + 2).find_first_not_of('-')),
                std::to_string(state_.Result.FileTable.size(view.fileRecords[r])));
        }
    }
}

// With the flag already set, no file is read and the result says it is not whole, yet the caption
// is there. A flag that stays false gives a whole reading.
TEST_F(FolderViewTest, AReadingStoppedReadsNoMoreAndIsNotWhole) {
    const std::atomic<bool> stop = true;
    const FolderFiles files =
        ReadFolderFiles(state_.Result, state_.View, recordOf("c:\\MIXED"), &stop);
    EXPECT_FALSE(files.whole);
    EXPECT_TRUE(files.fileRecords.empty());
    EXPECT_EQ(files.heading.caption, "ファイル   c:\\MIXED");
    const std::atomic<bool> goOn = false;
    EXPECT_TRUE(ReadFolderFiles(state_.Result, state_.View, recordOf("c:\\MIXED"), &goOn).whole);
}

// A file shows when its attributes and the mask have a common bit: mask 1 finds only A.CPP (33),
// mask 32 finds all four, and mask 0 finds none. The file label still says 4, since the mask does
// not touch the subtree counts.
TEST_F(FolderViewTest, ShowsOnlyFilesThatShareABitWithTheMask) {
    const struct {
        std::int32_t mask;
        const char* names;
    } cases[] = {{39, "A.CPP B.C C D.C "}, {1, "A.CPP "}, {2, "C "}, {4, "D.C "},
                 {32, "A.CPP B.C C D.C "}, {0, ""}};
    for (const auto& c : cases) {
        state_.View.AttributeMask = c.mask;
        EXPECT_EQ(namesOf("c:\\MIXED"), c.names) << c.mask;
    }
    state_.View.AttributeMask = 0;
    EXPECT_EQ(rowsOf("c:\\MIXED")[1], "    0 バイト|||");
    EXPECT_EQ(BuildFolderView(state_.Result, state_.View, recordOf("c:\\MIXED")).capacityLabels[2],
              "4 個のﾌｧｲﾙ");
}

TEST_F(FolderViewTest, GroupsTheByteTotalAndReadsTheExponentForm) {
    // Four file rows and a blank one come first, so the byte total is row 5: 200 + 100 + 100 +
    // 1,234,567.
    EXPECT_EQ(rowsOf("c:\\MIXED")[5], "    1,234,967 バイト|||");
    FolderCounts counts = state_.Result.FolderTable.counts(0);
    counts.bytes = 1.23456789012346E17L;
    state_.Result.FolderTable.setCounts(0, counts);
    // Makes sure the table really holds the total in exponent form; the label must then write it
    // out as eighteen grouped digits.
    ASSERT_EQ(state_.Result.FolderTable.field(0, FolderField::ByteCount), "1.23456789012346E17");
    EXPECT_EQ(BuildFolderView(state_.Result, state_.View, 0).capacityLabels[3],
              "123,456,789,012,346,000 ﾊﾞｲﾄのﾌｧｲﾙがあります");
    counts.bytes = 0;
    state_.Result.FolderTable.setCounts(0, counts);
    EXPECT_EQ(BuildFolderView(state_.Result, state_.View, 0).capacityLabels[3],
              "0 ﾊﾞｲﾄのﾌｧｲﾙがあります");
}

}  // namespace
}  // namespace qelm
