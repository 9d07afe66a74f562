/*
 * Keeps one held-row number for each row shown and sorts that list, while the data itself stays in
 * the derived model.
 */
#include "views/models/OrderedTableModel.h"

#include <algorithm>
#include <numeric>

namespace qelm {

void OrderedTableModel::showInHeldOrder(std::size_t count) {
    shown_.resize(count);
    std::iota(shown_.begin(), shown_.end(), std::size_t{0});
}

void OrderedTableModel::showInOrder(const RowCompare& compare, bool descending,
                                    const RowMissing& missing) {
    std::vector<std::size_t> shown = shown_;
    std::ranges::sort(shown, [&](std::size_t a, std::size_t b) {
        // Settled before the direction is looked at, so that a descending sort cannot bring the
        // rows without a value to the top.
        if (missing && missing(a) != missing(b)) {
            return missing(b);
        }
        const int order = compare(a, b);
        if (order != 0) {
            return descending ? order > 0 : order < 0;
        }
        return a < b;
    });
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The inverse of the new order: where `shown` is {2, 0, 1}, it becomes {1, 2, 0}.
    std::vector<int> rowOfHeld(shown.size());
    for (std::size_t row = 0; row < shown.size(); ++row) {
        rowOfHeld[shown[row]] = static_cast<int>(row);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // heldRow() still reads the old order here, so `shown_` may be replaced only after this
        // loop.
        after.push_back(this->index(rowOfHeld[heldRow(index.row())], index.column()));
    }
    shown_ = std::move(shown);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace qelm
