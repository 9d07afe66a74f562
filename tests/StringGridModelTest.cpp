/*
 * Checks a grid model whose grid row 0 becomes the horizontal header, so that model rows lie one
 * below grid rows. Each test fills its own grid by column and grid row, then reads it back through
 * cell() or Qt's model interface. Row count changes, editing flags and change signals are checked
 * too.
 */
#include "views/StringGridModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

namespace qelm {
namespace {

TEST(StringGridModel, ShowsRowZeroAsTheHeader) {
    StringGridModel grid(4, 10);
    grid.setCell(0, 0, QStringLiteral("ファイル名"));
    grid.setCell(1, 1, QStringLiteral("97-06-19 22:05"));
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ファイル名"));
    EXPECT_EQ(grid.rowCount(), 9);
    EXPECT_EQ(grid.columnCount(), 4);
    // QModelIndex takes the row first: model row 0, column 1 is grid cell (1, 1).
    EXPECT_EQ(grid.data(grid.index(0, 1)).toString(), QStringLiteral("97-06-19 22:05"));
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("97-06-19 22:05"));
}

TEST(StringGridModel, ChangesItsRowCountKeepingTheHeader) {
    StringGridModel grid(2, 10);
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setCell(0, 0, QStringLiteral("head"));
    grid.setCell(0, 8, QStringLiteral("kept"));
    grid.setCell(0, 9, QStringLiteral("dropped"));
    grid.setGridRowCount(9);
    EXPECT_EQ(grid.gridRowCount(), 9);
    EXPECT_EQ(grid.cell(0, 8), QStringLiteral("kept"));
    grid.setGridRowCount(12);
    // Row 9 was cut off above, so it comes back empty.
    EXPECT_EQ(grid.cell(0, 9), QString());
    // A count of 0 becomes 1, which keeps the header row.
    grid.setGridRowCount(0);
    EXPECT_EQ(grid.gridRowCount(), 1);
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("head"));
}

TEST(StringGridModel, CannotBeEdited) {
    StringGridModel grid(4, 3);
    EXPECT_FALSE(grid.flags(grid.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

TEST(StringGridModel, TellsTheViewOfChangedCellsOnly) {
    StringGridModel grid(4, 3);
    int changes = 0;
    QObject::connect(&grid, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    // Empty onto empty, and the same text twice, are no changes.
    grid.setCell(2, 1, QString());
    grid.setCell(2, 1, QStringLiteral("512"));
    grid.setCell(2, 1, QStringLiteral("512"));
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace qelm
