/*
 * Checks what a flat table model gives its views: header texts, row and column counts, and item
 * flags. A small subclass supplies two column titles and a row count that the tests change, and
 * the base does the rest.
 */
#include "views/models/TableModelBase.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

namespace qelm {
namespace {

// A table of two columns whose rows the test sets.
class TwoColumns : public TableModelBase {
  public:
    TwoColumns() : TableModelBase({QStringLiteral("名前"), QStringLiteral("ｻｲｽﾞ")}, nullptr) {}

    // The count changes between the two reset calls, so that views and the model tester drop their
    // old indexes and never see a count that was not announced.
    void setRows(int rows) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        return index.isValid() && role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }

  private:
    // The base's rowCount() follows this number at the top level.
    int rows() const override { return rows_; }

    int rows_ = 0;
};

TEST(TableModelBase, GivesAColumnsHeaderTextForTheDisplayOnly) {
    const TwoColumns table;
    const struct {
        int section;
        Qt::Orientation orientation;
        int role;
        QString expected;  // empty: no header at all
    } cases[] = {
        {0, Qt::Horizontal, Qt::DisplayRole, QStringLiteral("名前")},
        {1, Qt::Horizontal, Qt::DisplayRole, QStringLiteral("ｻｲｽﾞ")},
        {2, Qt::Horizontal, Qt::DisplayRole, {}},
        {-1, Qt::Horizontal, Qt::DisplayRole, {}},
        {0, Qt::Vertical, Qt::DisplayRole, {}},
        {0, Qt::Horizontal, Qt::ToolTipRole, {}},
        {1, Qt::Horizontal, Qt::EditRole, {}},
    };
    for (const auto& c : cases) {
        const QVariant header = table.headerData(c.section, c.orientation, c.role);
        // An invalid QVariant also turns into an empty string, so validity is compared apart from
        // the text.
        EXPECT_EQ(header.isValid(), !c.expected.isEmpty())
            << c.section << " " << c.orientation << " " << c.role;
        EXPECT_EQ(header.toString(), c.expected);
    }
}

TEST(TableModelBase, HasItsRowsAtTheTopLevelOnly) {
    TwoColumns table;
    // Attached before the rows are set, so that it watches the reset too; in Fatal mode a broken
    // model rule ends the program.
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.columnCount(), 2);
    table.setRows(3);
    EXPECT_EQ(table.rowCount(), 3);
    const QModelIndex cell = table.index(2, 1);
    ASSERT_TRUE(cell.isValid());
    // A cell has no children: a count other than 0 would make a tree view look for a level below
    // it.
    EXPECT_EQ(table.rowCount(cell), 0);
    EXPECT_EQ(table.columnCount(cell), 0);
    EXPECT_FALSE(table.index(3, 0).isValid());
    EXPECT_FALSE(table.index(0, 2).isValid());
}

TEST(TableModelBase, ItsItemsCanBeSelectedButNeverEdited) {
    TwoColumns table;
    table.setRows(1);
    EXPECT_EQ(table.flags(table.index(0, 1)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    EXPECT_EQ(table.flags({}), Qt::NoItemFlags);
}

}  // namespace
}  // namespace qelm
