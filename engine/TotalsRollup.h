#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/FolderTable.h"
#include "engine/RecordSet.h"
#include "engine/ScanState.h"

namespace qelm {

/// What a roll-up needs of a table, copied out of it on the thread that owns the table, so
/// that the sums can be made on any other thread while the table is read meanwhile: each
/// folder's own counts and its parent, the names of files with several names and whether such
/// a file is counted once.
struct RollupInput {
    std::vector<FolderCounts> counts;
    std::vector<std::uint32_t> parents;
    std::vector<LinkedName> linked;
    bool linksOnce = true;
};

/// The input of the roll-up of `state`'s scan, with the choice it was made with; the state
/// keeps its linked names, which a saved scan writes.
RollupInput RollupInputOf(ScanState& state);

/// What a roll-up makes: the counts of each folder's whole subtree, and what it found of the
/// files of several names.
struct RolledUp {
    std::vector<FolderCounts> totals;
    /// The file records not counted: the further names of each file, when it is counted once.
    RecordSet uncounted;
    /// The names counted besides each file's first, when each name counts, and their bytes.
    std::int64_t repeatedNames = 0;
    long double repeatedBytes = 0;
    /// The files among them whose recorded sizes pass the space they take, each once.
    std::int64_t longerFiles = 0;
    long double beyondBlocks = 0;
};

/// The counts of each folder's whole subtree: its own counts plus those of every folder below
/// it (a folder's `FolderCount` so counts every folder below it). When `linksOnce`, a file of
/// several names in `linked` counts at its first name in table order alone, in its folder and
/// those above; its other names count nowhere. Touches no table.
RolledUp SumSubtrees(RollupInput input);

/// Writes `totals` of the records [begin, end) into the table, numbers and texts.
void WriteTotals(FolderTable& table, const std::vector<FolderCounts>& totals, std::size_t begin,
                 std::size_t end);

/// Gives `state` what `sums` found of the files of several names: the names not counted to its
/// file table, the names counted again to its gaps.
void NoteLinkedFiles(ScanState& state, RolledUp& sums);

/// Turns each folder's own counts into the counts of its whole subtree, so that the root ends
/// with the drive's totals. Run once after a completed scan.
void SubDirSum(FolderTable& table);

/// Rolls up `state`'s scan as its choices say, and notes what it found of the files of several
/// names. Run once after a completed scan.
void RollUpScan(ScanState& state);

}  // namespace qelm
