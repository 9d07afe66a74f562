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

void AppendRow(StringTable& rows, std::string_view first = {}) {
    rows.append(first);
    for (std::size_t c = 1; c < FolderView::GridColumns; ++c) {
        rows.append({});
    }
}

}  // namespace

FolderView BuildFolderView(const ScanResult& result, const ViewOptions& options,
                           std::size_t record) {
    const FolderTable& folders = result.FolderTable;
    const std::string_view path = folders.path(record);

    FolderView view;
    view.caption = "ファイル   " + std::string(path);
    view.capacityLabels = {
        std::string(path),
        folders.field(record, FolderField::FolderCount) + " 個のﾌｫｰﾙﾀﾞ",
        folders.field(record, FolderField::FileCount) + " 個のﾌｧｲﾙ",
        CapacityBytesText(folders.field(record, FolderField::ByteCount)),
    };

    const std::size_t first = folders.firstFile(record) * FileTable::RecordSize;
    const std::size_t end = folders.endFile(record) * FileTable::RecordSize;
    KeyTexts keys;
    PairList pairs = ViewFilePairs(result.FileTable, first, end, options.AttributeMask,
                                   options.SortColumn, keys);
    if (options.SortColumn != 0) {
        SortPairs(pairs);
    }

    long double byteTotal = 0;
    std::int64_t counted = 0;  // the files shown but the further names of files counted once
    RecFileInfo info;
    for (const Pair& pair : pairs) {
        DirFileDisp(result.FileTable, pair.number, GridFill, info, byteTotal);
        counted += result.FileTable.counted(pair.number / FileTable::RecordSize) ? 1 : 0;
        view.rows.append(info.InfoName);
        view.rows.append(info.InfoDate);
        view.rows.append(info.InfoSize);
        view.rows.append(info.InfoAttr);
        view.sameNameRanks.push_back(SameNameRank(result.FileTable, first / FileTable::RecordSize,
                                                  pair.number / FileTable::RecordSize));
        view.fileRecords.push_back(pair.number / FileTable::RecordSize);
    }
    view.folderOnDisk = FolderOnDiskOf(folders, record);
    view.files = pairs.size();

    AppendRow(view.rows);
    AppendRow(view.rows, "    " + BytesText(byteTotal) + " バイト");
    AppendRow(view.rows, "    " + IntToStr(counted) + " 個のファイルがあります  ");
    AppendRow(view.rows);
    return view;
}

}  // namespace qelm
