/*
 * Checks what the model gives a table view: headers, cell texts, the order of the rows after a
 * sort, and a persistent index that has to follow its row. The fixture is itself the pair of
 * compared scans, so SetUp builds the comparison from the fixture and shows it in the model before
 * a test's body runs. Names then reads the rows back through index and data, the way a view does.
 */
#include "views/models/LargestChangesModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShownComparisonOf.h"

namespace qelm {
namespace {

class LargestChangesModelTest : public ::testing::Test, public testing::ComparedScans {
  protected:
    void SetUp() override { model.Show(testing::ShownComparisonOf(*this)); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int row = 0; row < model.rowCount(); ++row) {
            names.push_back(model.index(row, 0).data().toString().toStdString());
        }
        return names;
    }

    LargestChangesModel model;
};

TEST_F(LargestChangesModelTest, ShowsTheLargestChangesWithTheirFoldersAndDates) {
    const std::vector<QString> headers = {"名前", "フォルダ", "前",      "今",
                                          "増減", "日付(前)", "日付(今)"};
    ASSERT_EQ(model.columnCount(), static_cast<int>(headers.size()));
    for (int column = 0; column < model.columnCount(); ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(),
                  headers[static_cast<std::size_t>(column)]);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"X:", "a.txt", "d", "f.log", "e.txt", "y.bin",
                                                 "x.bin", "c.txt"}));
    // Row 1 is a.txt, which went from 100 to 400 and so shows +300. The folder's text is taken
    // from the scan's own folder table, since it depends on where the scan was made.
    std::vector<QString> cells;
    for (int column = 0; column < model.columnCount(); ++column) {
        cells.push_back(model.index(1, column).data().toString());
    }
    EXPECT_EQ(cells,
              (std::vector<QString>{
                  "a.txt", QString::fromStdString(std::string(scanNow->Result.FolderTable.path(0))),
                  "100", "400", "+300", "01-02-03 04:05", "26-07-08 09:10"}));
}

TEST_F(LargestChangesModelTest, OrdersTheRowsByTheColumnClicked) {
    using List = std::vector<std::string>;
    const struct {
        int column;
        Qt::SortOrder order;
        List names;
    } cases[] = {
        {LargestChangesModel::Name,
         Qt::AscendingOrder,
         {"X:", "a.txt", "c.txt", "d", "e.txt", "f.log", "x.bin", "y.bin"}},
        {LargestChangesModel::Folder,
         Qt::AscendingOrder,
         {"X:", "a.txt", "d", "f.log", "x.bin", "c.txt", "e.txt", "y.bin"}},
        // What was not there then comes last either way.
        {LargestChangesModel::Then,
         Qt::DescendingOrder,
         {"X:", "d", "e.txt", "a.txt", "x.bin", "c.txt", "f.log", "y.bin"}},
        {LargestChangesModel::Then,
         Qt::AscendingOrder,
         {"c.txt", "x.bin", "a.txt", "e.txt", "d", "X:", "f.log", "y.bin"}},
        {LargestChangesModel::Now,
         Qt::DescendingOrder,
         {"X:", "d", "e.txt", "a.txt", "f.log", "y.bin", "x.bin", "c.txt"}},
        // By the size of the change, equal ones as they came.
        {LargestChangesModel::Change,
         Qt::AscendingOrder,
         {"c.txt", "x.bin", "y.bin", "a.txt", "d", "f.log", "e.txt", "X:"}},
        // The newest first; the root holds no time of its own.
        {LargestChangesModel::DateNow,
         Qt::DescendingOrder,
         {"a.txt", "d", "f.log", "e.txt", "y.bin", "x.bin", "X:", "c.txt"}},
        {LargestChangesModel::Change,
         Qt::DescendingOrder,
         {"X:", "a.txt", "d", "f.log", "e.txt", "y.bin", "x.bin", "c.txt"}},
    };
    // The cases share one model, yet equal rows do not keep the order the sort before left.
    // Sorting by Now puts d and e.txt ahead of a.txt, but the next sort, by Change, gives a.txt,
    // d, f.log, e.txt again, the order first shown.
    for (const auto& c : cases) {
        model.sort(c.column, c.order);
        EXPECT_EQ(Names(), c.names) << c.column << (c.order == Qt::DescendingOrder ? " down" : "");
    }
}

TEST_F(LargestChangesModelTest, TheSelectionFollowsItsRowThroughASort) {
    // Row 2 is d as first shown. By name the rows begin X:, a.txt, c.txt, d, so the index has to
    // move to row 3; left at row 2 it would point at c.txt.
    const QPersistentModelIndex selected = model.index(2, LargestChangesModel::Now);
    ASSERT_EQ(model.rowAt(selected.row()).name, "d");
    model.sort(LargestChangesModel::Name, Qt::AscendingOrder);
    EXPECT_EQ(selected.row(), 3);
    EXPECT_EQ(selected.column(), LargestChangesModel::Now);
    EXPECT_EQ(model.rowAt(selected.row()).entry, entryNamed("d"));
}

}  // namespace
}  // namespace qelm
