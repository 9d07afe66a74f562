#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/ScanState.h"
#include "engine/StringTable.h"
#include "listing/FilePairs.h"
#include "viewlogic/RealPlace.h"

namespace qelm {

/// What the file list and capacity windows show for one selected folder.
struct FolderView {
    /// Columns of the file grid.
    static constexpr std::size_t GridColumns = 4;

    /// The file list window's caption: "ファイル   " and the folder's path.
    std::string caption;

    /// `Label1` to `Label4` of the capacity window: the path and the subtree's folder, file
    /// and byte totals.
    std::array<std::string, 4> capacityLabels;

    /// The grid's rows below its header, 4 texts each: one row per file shown (name, date,
    /// size, attribute letters), an empty row, the byte total, the file count, an empty row.
    /// The totals count a file of several names at its first name alone, when they are so
    /// counted.
    StringTable rows;

    /// The number of files shown.
    std::size_t files = 0;

    /// Where the folder is on disk, and for each file row the file's place among the folder's
    /// files whose names upper-case alike, to find the real name of a row's file.
    FolderOnDisk folderOnDisk;
    std::vector<std::uint32_t> sameNameRanks;

    /// For each file row, the file record it shows.
    std::vector<std::size_t> fileRecords;

    std::size_t rowCount() const { return rows.count() / GridColumns; }
};

/// The caption and capacity lines of folder record `record`, which read its record alone.
struct FolderHeading {
    std::string caption;
    std::array<std::string, 4> capacityLabels;
};
FolderHeading HeadingOfFolder(const FolderTable& folders, std::size_t record);

/// What a folder's view takes from the tables: its heading, and its own files that pass
/// `AttributeMask` in the table's order, each with its row texts, its record, its place among
/// the files of the same upper-cased name, and the key of the order asked for. The view is
/// made from it without the tables (ArrangeFolderView), so that the tables are free again
/// as soon as it is read.
struct FolderFiles {
    FolderHeading heading;
    std::int32_t sortColumn = 0;
    StringTable rows;  // 4 texts per file
    std::vector<std::uint32_t> sameNameRanks;
    std::vector<std::size_t> fileRecords;
    FolderOnDisk folderOnDisk;
    KeyTexts keys;
    PairList pairs;  // one per file, numbered by its place in the lists above
    long double byteTotal = 0;
    std::int64_t counted = 0;  // the files but the further names of files counted once
    bool whole = true;         // false: `stop` came before every file was read
};

/// Reads the files of folder record `record` for its view. Once `stop` is set (looked at every
/// 1,024 files) nothing more is read and the result is not whole.
FolderFiles ReadFolderFiles(const ScanResult& result, const ViewOptions& options,
                            std::size_t record, const std::atomic<bool>* stop = nullptr);

/// The view of the files read, in the order of their `SortColumn` (name order as the table
/// holds them; date, size and extension by the field alone, equal keys in name order), with
/// the totals rows. Reads no table.
FolderView ArrangeFolderView(FolderFiles files);

/// The view of folder record `record`: its own files that pass `AttributeMask`, in the order
/// of `SortColumn`, and the totals of its subtree. Reads the tables only and keeps copies of
/// every text, so the view stays as it is while a later scan rebuilds them.
FolderView BuildFolderView(const ScanResult& result, const ViewOptions& options,
                           std::size_t record);

}  // namespace qelm
