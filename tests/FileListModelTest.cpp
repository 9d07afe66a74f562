/*
 * Checks a grid that counts its header as row 0 while model indexes start just below it. Cells are
 * read as cell(column, row) but indexes are made as index(row, column), so cell(0, 1) and index(0,
 * 0) reach the same text.
 */
#include "views/models/FileListModel.h"

#include <gtest/gtest.h>

#include "StringTableOf.h"

#include <QAbstractItemModelTester>

namespace qelm {
namespace {

TEST(FileListModel, ShowsTheHeaderAboveEmptyRowsAtFirst) {
    FileListModel grid(10000);
    EXPECT_EQ(grid.gridRowCount(), 10000);
    EXPECT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.headerData(2, Qt::Horizontal).toString(), QStringLiteral("ｻｲｽﾞ(Byte)"));
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("ファイル名"));
    EXPECT_EQ(grid.cell(0, 1), QString());
    // Of 10000 grid rows one is the header, so the last model row is 9998.
    EXPECT_EQ(grid.data(grid.index(9998, 3)).toString(), QString());
}

TEST(FileListModel, ReplacesAllRowsWithNoStaleRowLeft) {
    FileListModel grid(10000);
    // The tester follows the model's signals through both setRows calls, and Fatal ends the run at
    // the first broken model rule.
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setRows(testing::StringTableOf(
        {"A.TXT", "97-06-19 22:05", "---------512", "  R", "B", "d", "s", "   "}));
    // Eight texts at four columns make two rows, and the header is the third.
    EXPECT_EQ(grid.gridRowCount(), 3);
    EXPECT_EQ(grid.data(grid.index(0, 2)).toString(), QStringLiteral("---------512"));
    EXPECT_EQ(grid.cell(0, 2), QStringLiteral("B"));
    grid.setRows(testing::StringTableOf({"日本語.TXT", "", "", ""}));
    EXPECT_EQ(grid.gridRowCount(), 2);
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("日本語.TXT"));
    EXPECT_EQ(grid.cell(0, 2), QString());
    // One file is left, so model row 1, which held B before, must be gone.
    EXPECT_FALSE(grid.index(1, 0).isValid());
}

TEST(FileListModel, SetsOnlyTheSizesAtTheCellsRightEdge) {
    FileListModel grid(3);
    grid.setRows(testing::StringTableOf({"A.TXT", "97-06-19 22:05", "---------512", "  R"}));
    for (int column = 0; column < grid.columnCount(); ++column) {
        const QVariant alignment = grid.data(grid.index(0, column), Qt::TextAlignmentRole);
        if (column == FileListModel::SizeColumn) {
            EXPECT_EQ(alignment.value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
        } else {
            EXPECT_FALSE(alignment.isValid());
        }
    }
}

TEST(FileListModel, CannotBeEdited) {
    FileListModel grid(3);
    EXPECT_FALSE(grid.flags(grid.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

}  // namespace
}  // namespace qelm
