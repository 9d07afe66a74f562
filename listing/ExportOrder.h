#pragma once

#include <cstdint>
#include <vector>

#include "engine/FileTable.h"
#include "engine/ListingPool.h"

namespace qelm {

/// The file records that pass `attributeMask`, in the export's order of `sortColumn` (1 date, 2
/// size, 5 extension): the order that ExportFilePairs' pairs give sorted by SortFileSort, found
/// with one 64-bit word a record instead of a pair and its key texts. Each word holds a number
/// that orders as the record's key does (the date's fields, the size, the places of the
/// extension and of the folder among the table's, or else the first bytes of the joined key's
/// form) above the record number; only records whose numbers are equal are compared by their
/// texts from the table, and by their folder's place among the folder texts.
/// Sorted in pieces on the threads of `pool` as well when one is given, with the same order.
/// Any other `sortColumn` raises std::invalid_argument.
std::vector<std::uint32_t> ExportFileOrder(const FileTable& files, std::int32_t attributeMask,
                                           std::int32_t sortColumn, ListingPool* pool = nullptr);

}  // namespace qelm
