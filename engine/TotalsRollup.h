#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/FolderTable.h"

namespace qelm {

/// What a roll-up needs of a table, copied out of it on the thread that owns the table, so
/// that the sums can be made on any other thread while the table is read meanwhile: each
/// folder's own counts and its parent, and the names of files with several names when those
/// are counted once.
struct RollupInput {
    std::vector<FolderCounts> counts;
    std::vector<std::uint32_t> parents;
    std::vector<LinkedName> linked;
};

/// `linked` is taken as it is: a caller that needs its list no more moves it in.
RollupInput RollupInputOf(const FolderTable& table, std::vector<LinkedName> linked = {});

/// The counts of each folder's whole subtree: its own counts plus those of every folder below
/// it (a folder's `FolderCount` so counts every folder below it). A file of several names in
/// `linked` adds its bytes to a folder once when any of its names lies in the folder's
/// subtree, however many do. Touches no table.
std::vector<FolderCounts> SumSubtrees(RollupInput input);

/// Writes `totals` of the records [begin, end) into the table, numbers and texts.
void WriteTotals(FolderTable& table, const std::vector<FolderCounts>& totals, std::size_t begin,
                 std::size_t end);

/// Turns each folder's own counts into the counts of its whole subtree, so that the root ends
/// with the drive's totals, each file of several names in `linked` counted once per folder.
/// Run once after a completed scan.
void SubDirSum(FolderTable& table, const std::vector<LinkedName>& linked = {});

}  // namespace qelm
