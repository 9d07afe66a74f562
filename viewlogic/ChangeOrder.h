#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ListingPool.h"
#include "engine/ScanComparison.h"

namespace qelm {

/// What the rows of the tree of changes can be ordered by: the columns of the window
/// "スキャンの比較", in their order.
enum class ChangeKey : std::uint8_t { Name, Then, Now, Change, Rate, State };

/// An order of the rows: by `key`, the largest (for the name and the state: the last) first
/// where `descending`. Rows equal by the key, and the rows of the default order, come by the
/// size of their change, largest first, then what did change before what did not, then by name
/// bytes. Rows without a value in the key's column (前 of a new entry, 増減率 of one that had no
/// bytes) come after the others whichever way.
struct ChangeSort {
    ChangeKey key = ChangeKey::Change;
    bool descending = true;

    bool operator==(const ChangeSort&) const = default;
};

/// The order in which the window "スキャンの比較" shows the children of each folder entry of a
/// comparison. A folder's children are put in order only when they are first asked for after a
/// change of the order, so that a new order costs no more than the folders a view goes
/// through, on the window thread; a folder of many entries is ordered on the threads of the pool
/// where one is given. The comparison must outlive it.
class ChangeOrder {
  public:
    /// Rows by the size of their change, largest first, what did not change shown.
    explicit ChangeOrder(const ScanComparison& comparison, ListingPool* pool = nullptr);

    /// Orders the rows by `sort`; where `hideUnchanged`, the entries that did not change are
    /// left out of each folder's rows.
    void SetOrder(ChangeSort sort, bool hideUnchanged);

    /// The number of rows of the folder entry `entry`.
    std::size_t rowCount(std::size_t entry) const;

    /// The entry of row `row` of the folder entry `parent`.
    std::size_t entryAt(std::size_t parent, std::size_t row) const;

    /// The row of `entry` among its parent's rows (0 for the root).
    std::size_t rowOf(std::size_t entry) const;

  private:
    /// Puts the children of the folder entry `folder` in the current order, if they are not.
    void ensureOrdered(std::size_t folder) const;

    const ScanComparison& comparison_;
    ListingPool* pool_;
    ChangeSort sort_;
    bool hideUnchanged_ = false;
    std::uint32_t orderNumber_ = 1;  // one more for every change of the order
    // Filled folder by folder from const functions as the view reaches them: each folder's
    // children in its range of entries (hidden ones last), each entry's place among its
    // parent's rows, and the order each folder reached is in. The first two are left unset
    // until then, so that a comparison of millions of entries is shown without a pass over
    // them.
    mutable std::unique_ptr<std::uint32_t[]> order_;
    mutable std::unique_ptr<std::uint32_t[]> rows_;
    mutable std::unordered_map<std::uint32_t, std::uint32_t> ordered_;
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

/// The size of a change of bytes, whichever its sign.
std::uint64_t ChangeSize(std::int64_t change);

/// A change of bytes as 増減 shows it: grouped, with its sign ("+1,200", "-5", "0").
std::string ChangeText(std::int64_t change);

ChangeRowTexts ChangeRowTextsOf(const ScanComparison& comparison, std::size_t entry);

}  // namespace qelm
