#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "views/models/TableModelBase.h"

namespace qelm {

/// A table model whose rows are shown in an order of their own: the rows it holds stay where
/// they are, and a sort only puts them in another order, the views' selection following them.
class OrderedTableModel : public TableModelBase {
    Q_OBJECT

  protected:
    using TableModelBase::TableModelBase;

    /// How two held rows compare in a column: less than 0 where the first comes first in
    /// ascending order, 0 where they are equal by it.
    using RowCompare = std::function<int(std::size_t a, std::size_t b)>;

    /// -1, 0 or 1 as `a` is less than, equal to or greater than `b` (texts by their bytes).
    template <typename Value>
    static int Compare(const Value& a, const Value& b) {
        return a < b ? -1 : b < a ? 1 : 0;
    }

    /// Shows `count` held rows in the order they are held in; between a reset's begin and end.
    void showInHeldOrder(std::size_t count);

    /// The held row shown at row `row`.
    std::size_t heldRow(int row) const { return shown_[static_cast<std::size_t>(row)]; }

    /// Whether a held row has no value in a column.
    using RowMissing = std::function<bool(std::size_t row)>;

    /// Shows the rows ordered by `compare`, the other way where `descending`, the rows that
    /// `missing` names after the others either way; rows equal by it in the order they are held
    /// in.
    void showInOrder(const RowCompare& compare, bool descending, const RowMissing& missing = {});

    int rows() const final { return static_cast<int>(shown_.size()); }

  private:
    std::vector<std::size_t> shown_;  // the held row of each row shown
};

}  // namespace qelm
