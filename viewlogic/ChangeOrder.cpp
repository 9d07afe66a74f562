/*
 * Orders the children of each folder of a comparison for display and writes the texts of a row.
 * SetOrder sorts nothing: it only raises an order number, and the first rowCount, entryAt or rowOf
 * that reaches a folder afterwards sorts that folder's children. Sorting works on keys read once
 * per entry, and its result is kept as two arrays that mirror each other, from row to entry and
 * from entry to row. The const lookups fill these caches without a lock, so calls on one object
 * must not overlap.
 */
#include "viewlogic/ChangeOrder.h"

#include <algorithm>
#include <cmath>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

/// Where each state comes in the order of the state column: growth first, then loss, then what
/// tells nothing of either.
int StateRank(ChangeState state) {
    switch (state) {
        case ChangeState::New:
            return 0;
        case ChangeState::Grown:
            return 1;
        case ChangeState::Shrunk:
            return 2;
        case ChangeState::Deleted:
            return 3;
        case ChangeState::KindChanged:
            return 4;
        case ChangeState::Unknown:
            return 5;
        case ChangeState::Unchanged:
            break;
    }
    return 6;
}

/// What a row is ordered by.
struct RowKey {
    bool hidden;        // left out: after every row shown
    bool missing;       // no value in the column: after every row that has one
    long double value;  // the column's number (not for the name)
    std::uint64_t size;
    bool changed;
    std::string_view name;
    std::uint32_t entry;
};

// Gathers all that RowBefore looks at, so that the sort does not go back to the comparison for
// each pair. The tie-breakers are filled whatever the key.
RowKey KeyOf(const ScanComparison& comparison, std::size_t entry, ChangeKey key,
             bool hideUnchanged) {
    const ChangeState state = comparison.state(entry);
    RowKey row{hideUnchanged && state == ChangeState::Unchanged,
               false,
               0,
               ChangeSize(comparison.change(entry)),
               state != ChangeState::Unchanged,
               comparison.name(entry),
               static_cast<std::uint32_t>(entry)};
    switch (key) {
        case ChangeKey::Name:
            break;
        case ChangeKey::Then:
            row.missing = comparison.recordThen(entry) == ScanComparison::NoRecord;
            row.value = comparison.bytesThen(entry);
            break;
        case ChangeKey::Now:
            row.missing = comparison.recordNow(entry) == ScanComparison::NoRecord;
            row.value = comparison.bytesNow(entry);
            break;
        case ChangeKey::Change:
            // Ordered by size without the sign: descending, a loss of 500 bytes comes before a
            // gain of 300.
            row.value = static_cast<long double>(row.size);
            break;
        case ChangeKey::Rate: {
            const long double then = comparison.bytesThen(entry);
            // Without bytes then there is nothing to divide by. The value is set to 0 so that rows
            // with no rate tie here and fall to the tie-breakers. With 200 bytes then and a change
            // of -50 the value is -0.25.
            row.missing = state == ChangeState::Unknown ||
                          comparison.recordThen(entry) == ScanComparison::NoRecord || then <= 0;
            row.value = row.missing ? 0 : static_cast<long double>(comparison.change(entry)) / then;
            break;
        }
        case ChangeKey::State:
            row.value = StateRank(state);
            break;
    }
    return row;
}

// A strict order, as std::sort requires. Hidden and missing are settled before the direction is
// looked at, so turning the sort round does not bring those rows to the front.
bool RowBefore(const RowKey& a, const RowKey& b, ChangeSort sort) {
    if (a.hidden != b.hidden) {
        return b.hidden;
    }
    if (a.missing != b.missing) {
        return b.missing;
    }
    const int compare = sort.key == ChangeKey::Name ? a.name.compare(b.name)
                        : a.value < b.value         ? -1
                        : a.value > b.value         ? 1
                                                    : 0;
    if (compare != 0) {
        // The direction applies to the key alone; the tie-breakers below run the same way for
        // both.
        return sort.descending ? compare > 0 : compare < 0;
    }
    if (a.size != b.size) {
        return a.size > b.size;
    }
    if (a.changed != b.changed) {
        return a.changed;
    }
    if (a.name != b.name) {
        return a.name < b.name;
    }
    // Entry numbers differ within a folder, so no two rows are equal. The unstable sort thus gives
    // one possible result, however the rows were cut into pieces.
    return a.entry < b.entry;
}

// Rows a piece of a folder's ordering takes on: a folder of fewer is ordered on the calling
// thread alone.
constexpr std::size_t PieceRows = 16384;

/// Sorts `keys` by `before`, in pieces on the threads of `pool`, merged two by two.
template <typename Before>
void SortInPieces(std::vector<RowKey>& keys, ListingPool* pool, const Before& before) {
    // Rounded up: 40,000 rows make 3 pieces, with edges at 0, 16384, 32768 and 40000. An edge past
    // the last piece is held at the end of the keys.
    const std::size_t pieces = (keys.size() + PieceRows - 1) / PieceRows;
    const auto edge = [&keys](std::size_t piece) {
        return keys.begin() + static_cast<std::ptrdiff_t>(std::min(piece * PieceRows, keys.size()));
    };
    ParallelFor(pool, pieces, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            std::sort(edge(p), edge(p + 1), before);
        }
    });
    // Each pass merges neighbouring sorted runs of `width` pieces, so it needs the previous pass
    // finished. With 3 pieces, width 1 merges pieces 0 and 1 and leaves piece 2 with an empty
    // partner; width 2 then merges that pair with piece 2.
    for (std::size_t width = 1; width < pieces; width *= 2) {
        const std::size_t merges = (pieces + 2 * width - 1) / (2 * width);
        ParallelFor(pool, merges, 1, [&](std::size_t begin, std::size_t end) {
            for (std::size_t m = begin; m < end; ++m) {
                const std::size_t first = m * 2 * width;
                std::inplace_merge(edge(first), edge(first + width), edge(first + 2 * width),
                                   before);
            }
        });
    }
}

}  // namespace

ChangeOrder::ChangeOrder(const ScanComparison& comparison, ListingPool* pool)
    : comparison_(comparison),
      pool_(pool),
      order_(std::make_unique_for_overwrite<std::uint32_t[]>(comparison.entryCount())),
      rows_(std::make_unique_for_overwrite<std::uint32_t[]>(comparison.entryCount())) {}

void ChangeOrder::SetOrder(ChangeSort sort, bool hideUnchanged) {
    // Returning here keeps the folders already sorted; raising the number would have them all
    // sorted again.
    if (sort == sort_ && hideUnchanged == hideUnchanged_) {
        return;
    }
    sort_ = sort;
    hideUnchanged_ = hideUnchanged;
    ++orderNumber_;
}

void ChangeOrder::ensureOrdered(std::size_t folder) const {
    // A folder not met before gets 0 here, which differs from the order number's starting value of
    // 1, so it counts as not yet ordered.
    std::uint32_t& ordered = ordered_[static_cast<std::uint32_t>(folder)];
    if (ordered == orderNumber_) {
        return;
    }
    ordered = orderNumber_;
    const auto [first, end] = comparison_.children(folder);
    std::vector<RowKey> keys(end - first);
    ParallelFor(pool_, keys.size(), PieceRows, [&](std::size_t begin, std::size_t stop) {
        for (std::size_t i = begin; i < stop; ++i) {
            keys[i] = KeyOf(comparison_, first + i, sort_.key, hideUnchanged_);
        }
    });
    SortInPieces(keys, pool_,
                 [this](const RowKey& a, const RowKey& b) { return RowBefore(a, b, sort_); });
    ParallelFor(pool_, keys.size(), PieceRows, [&](std::size_t begin, std::size_t stop) {
        for (std::size_t i = begin; i < stop; ++i) {
            // The children 10, 11 and 12 sorted as 12, 10, 11 give order_[10] = 12 and rows_[12] =
            // 0. Each entry occurs once among the keys, so the threads write to separate elements.
            order_[first + i] = keys[i].entry;
            rows_[keys[i].entry] = static_cast<std::uint32_t>(i);
        }
    });
}

std::size_t ChangeOrder::rowCount(std::size_t entry) const {
    ensureOrdered(entry);
    const auto [first, end] = comparison_.children(entry);
    if (!hideUnchanged_) {
        return end - first;
    }
    // A binary search, valid because the sort put the unchanged entries behind all others while
    // they are hidden. It must test the same condition as RowKey's `hidden`.
    const std::uint32_t* shownEnd = std::partition_point(
        order_.get() + first, order_.get() + end,
        [this](std::uint32_t child) { return comparison_.state(child) != ChangeState::Unchanged; });
    return static_cast<std::size_t>(shownEnd - order_.get()) - first;
}

std::size_t ChangeOrder::entryAt(std::size_t parent, std::size_t row) const {
    ensureOrdered(parent);
    // `row` is not checked: it must be below rowCount(parent), or the result is a hidden entry or
    // lies outside the folder.
    return order_[comparison_.children(parent).first + row];
}

std::size_t ChangeOrder::rowOf(std::size_t entry) const {
    if (entry == ScanComparison::Root) {
        return 0;
    }
    ensureOrdered(comparison_.parent(entry));
    // A hidden entry still has a place here, at or beyond its parent's rowCount.
    return rows_[entry];
}

std::uint64_t ChangeSize(std::int64_t change) {
    // Converted before it is negated, because the most negative 64-bit value has no positive
    // counterpart in the signed type. Unsigned negation wraps, so -5 gives 5 and that value gives
    // 2^63.
    return change < 0 ? -static_cast<std::uint64_t>(change) : static_cast<std::uint64_t>(change);
}

std::string ChangeText(std::int64_t change) {
    return (change > 0 ? "+" : "") + FormatThousandsOrZero(static_cast<long double>(change));
}

ChangeRowTexts ChangeRowTextsOf(const ScanComparison& comparison, std::size_t entry) {
    ChangeRowTexts texts;
    texts.name = comparison.name(entry);
    const bool inThen = comparison.recordThen(entry) != ScanComparison::NoRecord;
    const bool inNow = comparison.recordNow(entry) != ScanComparison::NoRecord;
    const long double then = comparison.bytesThen(entry);
    if (inThen) {
        texts.then = FormatThousandsOrZero(then);
    }
    if (inNow) {
        texts.now = FormatThousandsOrZero(comparison.bytesNow(entry));
    }
    const ChangeState state = comparison.state(entry);
    texts.state = ChangeStateText(state);
    // The change and the rate stay empty, while the byte counts already filled in are kept.
    if (state == ChangeState::Unknown) {
        return texts;
    }
    const std::int64_t change = comparison.change(entry);
    texts.change = ChangeText(change);
    if (inThen && then > 0) {
        // In tenths of a percent, written without the C library's locale.
        const long long tenths =
            std::llround(static_cast<double>(static_cast<long double>(change) * 1000 / then));
        // The sign is taken off before the split into whole and tenth, since -5 / 10 is 0 and
        // would lose it. A change of -5 on 1,000 bytes is -5 tenths, written "-0.5 %".
        const long long size = tenths < 0 ? -tenths : tenths;
        texts.rate = std::string(tenths > 0   ? "+"
                                 : tenths < 0 ? "-"
                                              : "") +
                     FormatThousandsOrZero(static_cast<long double>(size / 10)) + "." +
                     std::to_string(size % 10) + " %";
    }
    return texts;
}

}  // namespace qelm
