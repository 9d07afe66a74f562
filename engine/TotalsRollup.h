#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/FolderTable.h"

namespace qelm {

/// What a roll-up needs of a table, copied out of it on the thread that owns the table, so
/// that the sums can be made on any other thread while the table is read meanwhile: each
/// folder's own counts and its parent.
struct RollupInput {
    std::vector<FolderCounts> counts;
    std::vector<std::uint32_t> parents;
};

RollupInput RollupInputOf(const FolderTable& table);

/// The counts of each folder's whole subtree: its own counts plus those of every folder below
/// it (a folder's `FolderCount` so counts every folder below it). Touches no table.
std::vector<FolderCounts> SumSubtrees(RollupInput input);

/// Writes `totals` of the records [begin, end) into the table, numbers and texts.
void WriteTotals(FolderTable& table, const std::vector<FolderCounts>& totals, std::size_t begin,
                 std::size_t end);

/// Turns each folder's own counts into the counts of its whole subtree, so that the root ends
/// with the drive's totals. Run once after a completed scan.
void SubDirSum(FolderTable& table);

}  // namespace qelm
