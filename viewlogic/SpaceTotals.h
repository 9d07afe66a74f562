#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ScanState.h"

// The sizes the space views show, read from the tables: a file's bytes from its size, a
// folder's subtree totals from its record after the roll-up.

namespace qelm {

/// The bytes of a file of `size`. A negative size, the low 32 bits of a large file as older
/// tables keep it, is read as those 32 bits unsigned.
std::uint64_t FileBytes(std::int64_t size);

/// The totals of a folder's subtree.
struct SubtreeTotals {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
};

/// The subtree totals of folder record `record` of `state`'s last scan, the numbers the
/// roll-up left beside its texts. Every view reads folder totals through this one function.
SubtreeTotals SubtreeTotalsOf(const ScanResult& result, std::size_t record);

}  // namespace qelm

namespace qelm {

/// The share of `part` in `whole` in percent with one decimal, as "12.3%"; "0.0%" of nothing.
std::string ShareText(std::uint64_t part, std::uint64_t whole);

/// `part` / `whole`, 0 of nothing.
double ShareOf(std::uint64_t part, std::uint64_t whole);

}  // namespace qelm
