/*
 * Builds the text grid and capacity labels of one folder in two stages. ReadFolderFiles takes row
 * texts, sort keys and record numbers from the scan tables; ArrangeFolderView sorts them, moves
 * them into the view and appends the totals rows. The pairs link the stages: each carries a sort
 * key and a number that is first a table offset and then the index of a row. BuildFolderView runs
 * both stages without a stop flag.
 */
#include "viewlogic/FolderView.h"

#include <algorithm>

#include "engine/TextFormat.h"
#include "listing/FilePairs.h"
#include "listing/FileRow.h"
#include "listing/PairSort.h"

namespace qelm {

namespace {

// A total not above zero is written as zero.
std::string BytesText(long double bytes) {
    return FormatThousandsOrZero(std::max(bytes, 0.0L));
}

std::string CapacityBytesText(std::string_view byteCount) {
    return BytesText(StrToFloat(byteCount)) + " ﾊﾞｲﾄのﾌｧｲﾙがあります";
}

// Appends exactly GridColumns texts, since rowCount and the lookup by row and column both rely on
// full rows.
void AppendRow(StringTable& rows, std::string_view first = {}) {
    rows.append(first);
    for (std::size_t c = 1; c < FolderView::GridColumns; ++c) {
        rows.append({});
    }
}

}  // namespace

FolderHeading HeadingOfFolder(const FolderTable& folders, std::size_t record) {
    const std::string path = folders.path(record);
    return {"ファイル   " + std::string(path),
            {
                std::string(path),
                folders.field(record, FolderField::FolderCount) + " 個のﾌｫｰﾙﾀﾞ",
                folders.field(record, FolderField::FileCount) + " 個のﾌｧｲﾙ",
                CapacityBytesText(folders.field(record, FolderField::ByteCount)),
            }};
}

FolderFiles ReadFolderFiles(const ScanResult& result, const ViewOptions& options,
                            std::size_t record, const std::atomic<bool>* stop) {
    const FolderTable& folders = result.FolderTable;
    const FileTable& table = result.FileTable;
    FolderFiles files;
    files.heading = HeadingOfFolder(folders, record);
    files.sortColumn = options.SortColumn;
    files.folderOnDisk = FolderOnDiskOf(folders, record);

    const std::size_t firstRecord = folders.firstFile(record);
    // The pairs address files by offset, the record number times RecordSize; the loop below
    // divides to get the record back.
    const std::size_t first = firstRecord * FileTable::RecordSize;
    const std::size_t end = folders.endFile(record) * FileTable::RecordSize;
    files.pairs = ViewFilePairs(table, first, end, options.AttributeMask, options.SortColumn,
                                files.keys, stop);
    // Checked here as well because ViewFilePairs is given the same flag, and with no pairs the
    // loop below would never look at it.
    files.whole = stop == nullptr || !stop->load(std::memory_order_relaxed);
    RecFileInfo info;
    for (std::size_t i = 0; i < files.pairs.size(); ++i) {
        // Stopping here leaves `pairs` longer than the other lists; ArrangeFolderView goes by the
        // number of records read.
        if (stop != nullptr && i % 1024 == 0 && stop->load(std::memory_order_relaxed)) {
            files.whole = false;
            break;
        }
        Pair& pair = files.pairs[i];
        const std::size_t fileRecord = pair.number / FileTable::RecordSize;
        DirFileDisp(table, pair.number, GridFill, info, files.byteTotal);
        files.counted += table.counted(fileRecord) ? 1 : 0;
        files.rows.append(info.InfoName);
        files.rows.append(info.InfoDate);
        files.rows.append(info.InfoSize);
        files.rows.append(info.InfoAttr);
        files.sameNameRanks.push_back(SameNameRank(table, firstRecord, fileRecord));
        files.fileRecords.push_back(fileRecord);
        // From here on the number is the file's row, no longer its table offset, so this has to
        // follow the uses above. The key is left alone for the later sort.
        pair.number = i;
    }
    return files;
}

FolderView ArrangeFolderView(FolderFiles files) {
    FolderView view;
    view.caption = std::move(files.heading.caption);
    view.capacityLabels = std::move(files.heading.capacityLabels);
    view.folderOnDisk = std::move(files.folderOnDisk);
    // Counted before the list is moved from below.
    view.files = files.fileRecords.size();
    if (files.sortColumn == 0) {
        // The table's order is the name order.
        view.rows = std::move(files.rows);
        view.sameNameRanks = std::move(files.sameNameRanks);
        view.fileRecords = std::move(files.fileRecords);
    } else {
        // After an early stop the pairs past this count still hold table offsets, which would
        // index outside the rows. They have to go before the sort mixes them in.
        files.pairs.resize(view.files);
        // Only the pairs are reordered; each number still tells which unsorted row to copy.
        SortPairs(files.pairs);
        view.sameNameRanks.reserve(view.files);
        view.fileRecords.reserve(view.files);
        for (const Pair& pair : files.pairs) {
            for (std::size_t c = 0; c < FolderView::GridColumns; ++c) {
                // Row 7, column 2 is text 7 * 4 + 2 = 30.
                view.rows.append(files.rows.read(pair.number * FolderView::GridColumns + c));
            }
            view.sameNameRanks.push_back(files.sameNameRanks[pair.number]);
            view.fileRecords.push_back(files.fileRecords[pair.number]);
        }
    }
    // The four rows from here on have no entry in sameNameRanks or fileRecords, so a grid row has
    // to be below `files` before it is looked up there.
    AppendRow(view.rows);
    AppendRow(view.rows, "    " + BytesText(files.byteTotal) + " バイト");
    AppendRow(view.rows, "    " + IntToStr(files.counted) + " 個のファイルがあります  ");
    AppendRow(view.rows);
    return view;
}

FolderView BuildFolderView(const ScanResult& result, const ViewOptions& options,
                           std::size_t record) {
    return ArrangeFolderView(ReadFolderFiles(result, options, record));
}

}  // namespace qelm
