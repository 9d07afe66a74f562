#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/DuplicateFinder.h"
#include "engine/ScanState.h"
#include "viewlogic/RealPlace.h"

namespace qelm {

/// A file of a group of equal contents as "重複ファイル" shows it, its texts copied out of the
/// tables.
struct DuplicateFileRow {
    std::string name;    // `FileName`, with the number of its names where it has several
    std::string size;    // the bytes, digits grouped
    std::string date;    // `FileDate`
    std::string folder;  // `FileFolder`
    std::size_t fileRecord = 0;
    std::size_t folderRecord = 0;
    PlaceOnDisk place;  // for the file list's menu
};

/// A group of files of equal contents: its line and its files.
struct DuplicateGroupRow {
    std::string name;    // how many files it holds
    std::string size;    // of each file
    std::string wasted;  // the bytes its copies beyond the first take
    std::vector<DuplicateFileRow> files;
};

/// The rows of the groups `found` in their order, read from `result`'s tables; stopped by
/// `stop`, only those made by then.
std::vector<DuplicateGroupRow> DuplicateRows(const ScanResult& result, const DuplicateSearch& found,
                                             const std::atomic<bool>& stop);

/// The line above the groups: the bytes the copies waste, the number of groups and the files
/// left out because they changed since the scan or could not be read.
std::string DuplicateSummary(const DuplicateSearch& found);

/// The figures of a search under way: bytes and files done of all there are.
std::string DuplicateProgressText(std::uint64_t bytesDone, std::uint64_t bytesTotal,
                                  std::uint64_t filesDone, std::uint64_t filesTotal);

}  // namespace qelm
