/*
 * Turns a finished comparison of two scans into text lines, without changing either scan. The
 * summary takes the root's two totals and the file counts from the comparison. The largest changes
 * are picked by LargestChanges, and one path builder serves both to order them and to print them.
 */
#include "listing/ChangeLines.h"

#include "listing/ExportPaths.h"

namespace qelm {

namespace {

// The fraction is cut off toward zero before the sign is chosen, and to_string writes a minus
// itself: 5.7 gives "+5", -5.7 gives "-5", 0.4 gives "0".
std::string Signed(long double bytes) {
    const auto whole = static_cast<long long>(bytes);
    return (whole > 0 ? "+" : "") + std::to_string(whole);
}

}  // namespace

std::string CompareSummaryLine(const ScanComparison& comparison) {
    const long double delta =
        comparison.bytesNow(ScanComparison::Root) - comparison.bytesThen(ScanComparison::Root);
    const FileChangeCounts counts = comparison.fileCounts();
    return "compare: delta=" + Signed(delta) + " grown=" + std::to_string(counts.grown) +
           " shrunk=" + std::to_string(counts.shrunk) + " new=" + std::to_string(counts.added) +
           " deleted=" + std::to_string(counts.deleted) +
           " unknown=" + std::to_string(counts.unknown);
}

std::vector<std::string> LargestChangeLines(const ScanComparison& comparison, std::size_t count,
                                            std::string_view driveThen, std::string_view driveNow) {
    const ScanResult& then = comparison.then();
    const ScanResult& now = comparison.now();
    const ExportPaths pathsThen(then.FolderTable, then.FileTable);
    const ExportPaths pathsNow(now.FolderTable, now.FileTable);
    const auto pathOf = [&](std::size_t entry) {
        // Record numbers belong to one scan, so the record, the paths and the file table must all
        // come from the same side; an entry without a record now is looked up in the scan then.
        const bool nowSide = comparison.recordNow(entry) != ScanComparison::NoRecord;
        const ScanResult& scan = nowSide ? now : then;
        const ExportPaths& paths = nowSide ? pathsNow : pathsThen;
        const std::uint32_t record =
            nowSide ? comparison.recordNow(entry) : comparison.recordThen(entry);
        // Record 0 is the root only among folders; a file with record 0 is an ordinary file and
        // takes the path below.
        if (nowSide ? comparison.folderNow(entry) : comparison.folderThen(entry)) {
            return std::string(record == 0 ? (nowSide ? driveNow : driveThen)
                                           : paths.folderPath(record));
        }
        std::string path(paths.fileFolder(record));
        path += '\\';
        AppendExportName(path, scan.FileTable.field(record, FileField::FileName));
        return path;
    };
    std::vector<std::string> lines;
    for (const std::size_t entry :
         LargestChanges(comparison, count,
                        [&](std::size_t a, std::size_t b) { return pathOf(a) < pathOf(b); })) {
        const std::int64_t change = comparison.change(entry);
        lines.push_back((change > 0 ? "+" : "-") + std::to_string(change > 0 ? change : -change) +
                        " " + pathOf(entry));
    }
    return lines;
}

}  // namespace qelm
