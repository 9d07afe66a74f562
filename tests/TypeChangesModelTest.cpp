/*
 * Fills a TypeChangesModel from a comparison of two scans and checks its cells, a header and its
 * orders. SetUp runs before each test's body, so each test starts with a freshly filled model.
 * Cells are read as text through the model's index, orders through the extensions of its rows.
 */
#include "views/models/TypeChangesModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShownComparisonOf.h"

namespace qelm {
namespace {

class TypeChangesModelTest : public ::testing::Test, public testing::ComparedScans {
  protected:
    void SetUp() override { model.Show(testing::ShownComparisonOf(*this)); }

    // Reads the rows' own extensions, not the cells, so files without one come as "" and not as
    // the "(なし)" shown.
    std::vector<std::string> Types() const {
        std::vector<std::string> types;
        for (int row = 0; row < model.rowCount(); ++row) {
            types.push_back(model.rowAt(row).fileExt);
        }
        return types;
    }

    TypeChangesModel model;
};

TEST_F(TypeChangesModelTest, ShowsEachTypesBytesThenAndNowAndTheirChange) {
    std::vector<std::vector<QString>> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        std::vector<QString> cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            cells.push_back(model.index(row, column).data().toString());
        }
        rows.push_back(cells);
    }
    // Before any sort the rows lie by the size of their change, sign left out: 300, 20, 10, 0, 0.
    EXPECT_EQ(rows, (std::vector<std::vector<QString>>{{".LOG", "7", "307", "+300"},
                                                       {".BIN", "40", "60", "+20"},
                                                       {".TXT", "1,110", "1,100", "-10"},
                                                       {"(なし)", "3", "3", "0"},
                                                       {".DAT", "50", "50", "0"}}));
    EXPECT_EQ(model.headerData(TypeChangesModel::Change, Qt::Horizontal).toString(),
              QStringLiteral("増減"));
}

TEST_F(TypeChangesModelTest, OrdersTheTypesByTheColumnClicked) {
    using List = std::vector<std::string>;
    // By Change, too, the sign does not count: -10 lies between 0 and +20. The two types with a
    // change of 0 keep "" before .DAT in both directions.
    const struct {
        int column;
        Qt::SortOrder order;
        List types;
    } cases[] = {
        {TypeChangesModel::Type, Qt::AscendingOrder, {"", ".BIN", ".DAT", ".LOG", ".TXT"}},
        {TypeChangesModel::Then, Qt::DescendingOrder, {".TXT", ".DAT", ".BIN", ".LOG", ""}},
        {TypeChangesModel::Now, Qt::AscendingOrder, {"", ".DAT", ".BIN", ".LOG", ".TXT"}},
        {TypeChangesModel::Change, Qt::AscendingOrder, {"", ".DAT", ".TXT", ".BIN", ".LOG"}},
        {TypeChangesModel::Change, Qt::DescendingOrder, {".LOG", ".BIN", ".TXT", "", ".DAT"}},
    };
    for (const auto& c : cases) {
        model.sort(c.column, c.order);
        EXPECT_EQ(Types(), c.types) << c.column << (c.order == Qt::DescendingOrder ? " down" : "");
    }
}

}  // namespace
}  // namespace qelm
