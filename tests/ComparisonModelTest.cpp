/*
 * Checks the tree model of a comparison on the two small scans of ComparedScans: the order of rows
 * for a clicked column, the filter for unchanged entries, and the indexes a view keeps. The model
 * holds one order for all folders, and it outlasts a new Show. Because sorting and hiding move
 * rows, the tests find an entry again by name or through indexOfEntry.
 */
#include "views/models/ComparisonModel.h"

#include <gtest/gtest.h>

#include <QPersistentModelIndex>
#include <string>
#include <vector>

#include "ShownComparisonOf.h"

namespace qelm {
namespace {

// The scans are a base class, so they are built before the model and destroyed after it.
class ComparisonModelTest : public ::testing::Test, public testing::ComparedScans {
  protected:
    void SetUp() override { model.Show(testing::ShownComparisonOf(*this)); }

    /// The names of the rows below `parent`.
    std::vector<std::string> NamesBelow(const QModelIndex& parent) const {
        std::vector<std::string> names;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            names.push_back(model.index(row, 0, parent).data().toString().toStdString());
        }
        return names;
    }

    QModelIndex Root() const { return model.index(0, 0); }

    ComparisonModel model;
};

TEST_F(ComparisonModelTest, OrdersEveryFolderByTheColumnClicked) {
    using Names = std::vector<std::string>;
    // Largest change first: a.txt +300, d -300 (1007 to 707), f.log +300, x.bin +20, c.txt -10, g
    // -5, then the unchanged b.dat and n.
    EXPECT_EQ(NamesBelow(Root()),
              (Names{"a.txt", "d", "f.log", "x.bin", "c.txt", "g", "b.dat", "n"}));
    model.sort(ComparisonModel::NameColumn, Qt::AscendingOrder);
    EXPECT_EQ(NamesBelow(Root()),
              (Names{"a.txt", "b.dat", "c.txt", "d", "f.log", "g", "n", "x.bin"}));
    model.sort(ComparisonModel::NowColumn, Qt::DescendingOrder);
    EXPECT_EQ(NamesBelow(Root()),
              (Names{"d", "a.txt", "f.log", "x.bin", "b.dat", "n", "g", "c.txt"}));
    // The states have an order of their own, not an alphabetical one: new, grown, shrunk, deleted,
    // a file become a folder, unreadable, unchanged.
    model.sort(ComparisonModel::StateColumn, Qt::AscendingOrder);
    EXPECT_EQ(NamesBelow(Root()),
              (Names{"f.log", "a.txt", "d", "c.txt", "x.bin", "g", "b.dat", "n"}));
    // The order holds below the root too, and for what is shown next.
    model.sort(ComparisonModel::NameColumn, Qt::DescendingOrder);
    EXPECT_EQ(NamesBelow(model.index(4, 0, Root())), (Names{"k.log", "e.txt"}));
    model.Show(testing::ShownComparisonOf(*this));
    EXPECT_EQ(NamesBelow(Root()),
              (Names{"x.bin", "n", "g", "f.log", "d", "c.txt", "b.dat", "a.txt"}));
    EXPECT_EQ(model.Sort(), (ChangeSort{ChangeKey::Name, true}));
}

TEST_F(ComparisonModelTest, TheViewsIndexesFollowTheirEntriesThroughASort) {
    // Views keep their selection and open folders in persistent indexes, which the model must move
    // itself when it sorts. Here d goes from row 1 to row 4 and keeps its column.
    const QPersistentModelIndex folder = model.index(1, ComparisonModel::ChangeColumn, Root());
    ASSERT_EQ(model.index(folder.row(), 0, Root()).data().toString(), QStringLiteral("d"));
    const QPersistentModelIndex file = model.index(0, 0, model.index(1, 0, Root()));
    ASSERT_EQ(file.data().toString(), QStringLiteral("e.txt"));
    model.sort(ComparisonModel::NameColumn, Qt::DescendingOrder);
    EXPECT_EQ(folder.row(), 4);
    EXPECT_EQ(folder.column(), ComparisonModel::ChangeColumn);
    EXPECT_EQ(model.index(folder.row(), 0, Root()).data().toString(), QStringLiteral("d"));
    EXPECT_EQ(file.row(), 1);
    EXPECT_EQ(file.data().toString(), QStringLiteral("e.txt"));
    EXPECT_EQ(file.parent().data().toString(), QStringLiteral("d"));
    EXPECT_EQ(model.indexOfEntry(entryNamed("d")).row(), 4);
}

TEST_F(ComparisonModelTest, HidesWhatDidNotChangeInAnyOrder) {
    model.sort(ComparisonModel::NameColumn, Qt::AscendingOrder);
    model.SetHideUnchanged(true);
    EXPECT_EQ(NamesBelow(Root()),
              (std::vector<std::string>{"a.txt", "c.txt", "d", "f.log", "g", "x.bin"}));
    EXPECT_EQ(NamesBelow(model.index(2, 0, Root())), std::vector<std::string>{"e.txt"});
    // A hidden entry has no row, so its index is invalid; callers must expect this while the
    // filter is on.
    EXPECT_FALSE(model.indexOfEntry(entryNamed("n")).isValid());
    EXPECT_EQ(model.indexOfEntry(entryNamed("x.bin")).row(), 5);
}

TEST_F(ComparisonModelTest, AFirstClickOrdersNumbersLargestFirst) {
    const struct {
        int column;
        Qt::SortOrder order;
    } cases[] = {
        {ComparisonModel::NameColumn, Qt::AscendingOrder},
        {ComparisonModel::ThenColumn, Qt::DescendingOrder},
        {ComparisonModel::NowColumn, Qt::DescendingOrder},
        {ComparisonModel::ChangeColumn, Qt::DescendingOrder},
        {ComparisonModel::RateColumn, Qt::DescendingOrder},
        {ComparisonModel::StateColumn, Qt::AscendingOrder},
    };
    for (const auto& c : cases) {
        // QHeaderView asks for this role to pick the direction of the first click on a column.
        EXPECT_EQ(model.headerData(c.column, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(),
                  c.order)
            << c.column;
    }
}

}  // namespace
}  // namespace qelm
