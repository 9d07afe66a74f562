#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FileTable.h"
#include "engine/FolderTable.h"
#include "engine/ListingPool.h"
#include "listing/PairSort.h"

// The (key, number) pairs that the file list view and the export sort. Their keys point into
// the tables, which must stay unchanged while the pairs are in use, and into the texts made for
// them (KeyTexts).

namespace qelm {

/// The bytes of the keys made for one list of pairs, the texts the file table does not hold as
/// such (dates, size keys, upper-cased names and extensions); they must outlive the list. Its
/// strings are never moved while the list is in use.
using KeyTexts = std::vector<std::string>;

/// Whether a file with the attribute bits `attributes` is shown under `attributeMask`: the two
/// share at least one bit.
bool PassesAttributeFilter(std::uint32_t attributes, std::int32_t attributeMask);

/// One pair per folder record but the root, in table order: its `Path` and its record number.
/// The table makes a `Path` from its parents' names: the texts lie end to end in `keys`.
PairList FolderPairs(const FolderTable& folders, KeyTexts& keys);

/// Makes `pairs` one pair per file record that passes the filter, in table order, numbered by
/// record. The key is `FileFolder` for `sortColumn` 0 (name order: the table holds each
/// folder's files in name order already), otherwise field `sortColumn` (1 date, 2 size, 5
/// extension) followed by `FileFolder`. Any other `sortColumn` raises std::invalid_argument.
/// The pairs are written over those `pairs` holds, so a list made as long as the table
/// beforehand is only shortened. The keys' texts are made into `keys`, whose texts they replace.
/// With a `pool` the records are read on its threads as well (ParallelFor), with the same pairs.
void ExportFilePairs(const FileTable& files, std::int32_t attributeMask, std::int32_t sortColumn,
                     PairList& pairs, KeyTexts& keys, ListingPool* pool = nullptr);

/// The file records [first, end) of a run of the export's files in name order.
struct RecordRun {
    std::uint32_t first;
    std::uint32_t end;
};

/// The export's pairs in name order made small: one for each run of the file records that pass
/// the filter and follow each other (those that do not pass aside) with the same `FileFolder`,
/// the files of one folder, which the table holds in name order. A pair's key is that
/// `FileFolder` and its number the run's place in `runs`, which holds the run's records;
/// `passing` is the number of the records that pass. Sorted (SortFileSortOfRuns) and taken run
/// by run, they give the records that passing the same order that ExportFilePairs' pairs in
/// name order give sorted. The keys point into `keys`, which holds the folder texts.
PairList ExportFolderRuns(const FileTable& files, std::int32_t attributeMask, KeyTexts& keys,
                          std::vector<RecordRun>& runs, std::size_t& passing);

/// The file list view's pairs of one folder: for each file record whose first entry lies in
/// [firstEntry, endEntry) and passes the filter, field `sortColumn` (0 name, 1 date, 2 size,
/// 5 extension) alone as the key and the entry index of the record as the number; the keys'
/// texts are made into `keys`, whose texts they replace. Any other `sortColumn` raises
/// std::invalid_argument. Once `stop` is set (looked at every 1,024 records) no further record
/// is read, and the pairs are those of the records read so far.
PairList ViewFilePairs(const FileTable& files, std::size_t firstEntry, std::size_t endEntry,
                       std::int32_t attributeMask, std::int32_t sortColumn, KeyTexts& keys,
                       const std::atomic<bool>* stop = nullptr);

}  // namespace qelm
