/*
 * Turns the groups of a duplicate search into display rows, and its counters into summary and
 * progress lines. For each file the scan's tables are read through one reused info record, and the
 * texts are copied into the row, which also gets the file's place on disk.
 */
#include "viewlogic/DuplicateRows.h"

#include "engine/TextFormat.h"
#include "listing/FileRow.h"

namespace qelm {

namespace {

std::string Amount(long double value) {
    return FormatThousandsOrZero(value);
}

}  // namespace

std::vector<DuplicateGroupRow> DuplicateRows(const ScanResult& result, const DuplicateSearch& found,
                                             const std::atomic<bool>& stop) {
    std::vector<DuplicateGroupRow> rows;
    rows.reserve(found.groups.size());
    RecFileInfo info;
    long double unused = 0;
    for (const DuplicateGroup& group : found.groups) {
        // Looked at between groups only, so a group that is returned has all its files.
        if (stop) {
            break;
        }
        DuplicateGroupRow row{"同じ内容のファイル " + std::to_string(group.files.size()) + " 個",
                              Amount(static_cast<long double>(group.size)),
                              Amount(static_cast<long double>(group.wasted())),
                              {}};
        for (const DuplicateCandidate& file : group.files) {
            // The record is addressed by its offset in the table, its number times the record
            // size. This call refills `info`, so its texts must be copied before the next file.
            DirFileDisp(result.FileTable, file.fileRecord * FileTable::RecordSize, GridFill, info,
                        unused);
            const std::uint64_t firstFile = result.FolderTable.firstFile(file.folder);
            std::string name = info.InfoName;
            if (file.names > 1) {
                name += "  (名前 " + std::to_string(file.names) + " 個)";
            }
            // The size text is formatted once per group, as files of equal contents have equal
            // sizes. The place is built from `info.InfoName`, not from `name`, which may carry the
            // count of names and is moved from here.
            row.files.push_back(
                {std::move(name), row.size, info.InfoDate,
                 std::string(result.FileTable.fileFolder(file.fileRecord)), file.fileRecord,
                 file.folder,
                 FilePlace(FolderOnDiskOf(result.FolderTable, file.folder), info.InfoName,
                           SameNameRank(result.FileTable, firstFile, file.fileRecord))});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string DuplicateSummary(const DuplicateSearch& found) {
    return "無駄な領域 " + Amount(static_cast<long double>(found.wastedBytes)) +
           " バイト (グループ " + Amount(static_cast<long double>(found.groups.size())) +
           " 個)。除外したファイル: スキャンの後に変わったもの " +
           Amount(static_cast<long double>(found.changed)) + " 個、読めないもの " +
           Amount(static_cast<long double>(found.unreadable)) + " 個";
}

std::string DuplicateProgressText(std::uint64_t bytesDone, std::uint64_t bytesTotal,
                                  std::uint64_t filesDone, std::uint64_t filesTotal) {
    return Amount(static_cast<long double>(bytesDone)) + " / " +
           Amount(static_cast<long double>(bytesTotal)) + " バイト、" +
           Amount(static_cast<long double>(filesDone)) + " / " +
           Amount(static_cast<long double>(filesTotal)) + " ファイル";
}

}  // namespace qelm
