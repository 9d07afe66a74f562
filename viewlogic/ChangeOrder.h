#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ListingPool.h"
#include "engine/ScanComparison.h"

namespace qelm {

/// The order in which the window "スキャンの比較" shows the children of each folder entry of a
/// comparison: by the size of their change, largest first, then what did change before what did
/// not, then by name bytes; so what did not change comes last, and hiding it leaves a first
/// part of each folder's rows. Made on the pool, off the window thread; the comparison must
/// outlive it.
class ChangeOrder {
  public:
    ChangeOrder(const ScanComparison& comparison, ListingPool* pool = nullptr);

    /// The number of rows of the folder entry `entry`: its children, those that did not change
    /// left out where `hideUnchanged`.
    std::size_t rowCount(std::size_t entry, bool hideUnchanged) const;

    /// The entry of row `row` of the folder entry `parent`.
    std::size_t entryAt(std::size_t parent, std::size_t row) const {
        return order_[comparison_.children(parent).first + row];
    }

    /// The row of `entry` among its parent's rows (any for the root).
    std::size_t rowOf(std::size_t entry) const { return rows_[entry]; }

  private:
    const ScanComparison& comparison_;
    std::vector<std::uint32_t> order_;  // each folder's children, in its range of entries
    std::vector<std::uint32_t> rows_;   // each entry's place in its parent's order
};

/// The texts of one row: the name, 前 and 今 (grouped bytes, empty where the scan does not have
/// the entry), 増減 (signed and grouped, empty where it is not known), 増減率 (the change as a
/// share of the bytes then, "+12.5 %", empty where not known or where there were none) and the
/// state.
struct ChangeRowTexts {
    std::string name;
    std::string then;
    std::string now;
    std::string change;
    std::string rate;
    std::string state;
};

ChangeRowTexts ChangeRowTextsOf(const ScanComparison& comparison, std::size_t entry);

}  // namespace qelm
