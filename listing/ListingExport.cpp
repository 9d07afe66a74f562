#include "listing/ListingExport.h"

#include <string_view>

#include "engine/ParallelWork.h"
#include "engine/TextFormat.h"
#include "listing/ExportPaths.h"
#include "listing/FilePairs.h"
#include "listing/FileRow.h"
#include "listing/ShiftJisPieces.h"
#include "platform/TextFileWriter.h"

namespace qelm {

namespace {

constexpr std::int32_t FixedProgressStep = 5;
constexpr std::size_t LookAhead = 8;
constexpr std::size_t LinePiece = 1 << 13;

std::string Quoted(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line += '"';
    line += text;
    line += '"';
    return line;
}

std::string CountLine(std::size_t count, std::string_view what) {
    return Quoted(IntToStr(static_cast<std::int64_t>(count)) + std::string(what));
}

std::string ByteTotalLine(long double byteTotal) {
    return byteTotal >= 1 ? Quoted(FormatThousands(byteTotal) + " バイト") : Quoted("0 バイト");
}

std::string FileLine(const RecFileInfo& info, std::string_view folder) {
    // `folder` is in the export's form already; the name is the table's.
    std::string line;
    line.reserve(40 + folder.size() + info.InfoName.size());
    line += '"';
    line += info.InfoDate;
    line += "\",\"";
    line += info.InfoAttr;
    line += "\",";
    line += info.InfoSize;
    line += ",\"";
    line += folder;
    line += '\\';
    AppendExportName(line, info.InfoName);
    line += '"';
    return line;
}

/// Puts a folder line for each pair, in pair order, into the lines from `at` on; returns the
/// line after them.
std::size_t PutFolderLines(OutputLines& lines, std::size_t at, const PairList& pairs,
                           const ExportPaths& paths, ListingPool* pool) {
    ParallelFor(pool, pairs.size(), LinePiece, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            lines[at + i] = Quoted(paths.folderPath(pairs[i].number));
        }
    });
    return at + pairs.size();
}

/// Puts a file line for each pair, in pair order, into the lines from `at` on, and adds the sum
/// of their sizes to `byteTotal`; returns the line after them. The pieces sum their own sizes
/// and the sums are added in piece order; sizes are whole numbers, which the extended
/// precision adds exactly, so the total is the one-by-one sum.
std::size_t PutFileLines(OutputLines& lines, std::size_t at, const PairList& pairs,
                         const FileTable& files, const ExportPaths& paths, long double& byteTotal,
                         ListingPool* pool) {
    std::vector<long double> pieceTotals((pairs.size() + LinePiece - 1) / LinePiece);
    ParallelFor(pool, pairs.size(), LinePiece, [&](std::size_t begin, std::size_t end) {
        RecFileInfo info;
        long double total = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const Pair& pair = pairs[i];
            // In any order but by name the records are visited at random; asking for one a
            // few pairs ahead lets memory deliver it while this line is built.
            if (i + LookAhead < pairs.size()) {
                __builtin_prefetch(
                    files.field(pairs[i + LookAhead].number, FileField::FileName).data());
            }
            DirFileDisp(files, pair.number * FileTable::RecordSize, ExportFill, info, total);
            lines[at + i] = FileLine(info, paths.fileFolder(pair.number));
        }
        pieceTotals[begin / LinePiece] = total;
    });
    for (const long double total : pieceTotals) {
        byteTotal += total;
    }
    return at + pairs.size();
}

}  // namespace

ExportOutcome SortFile(const ScanState& state, OutputLines& lines, ExportObserver& observer,
                       ListingPool* pool) {
    const FolderTable& folders = state.FolderTable;
    const FileTable& files = state.FileTable;
    // The two long lists, of the lines (as many as there can be) and of the file pairs, are
    // made on the pool's threads while the folders are sorted, and then filled in place.
    lines.clear();
    PairList filePairs;
    ParallelWork making(pool, 2, 1, [&](std::size_t list, std::size_t) {
        if (list == 0) {
            lines.resize(folders.recordCount() + files.recordCount() + 5);
        } else {
            filePairs.resize(files.recordCount());
        }
    });

    const ExportPaths paths(folders, files);
    PairList pairs = FolderPairs(folders);
    observer.ProgressStepped(FixedProgressStep);
    const bool foldersSorted =
        SortFileSort(pairs, PassMode::Progress, state.ContinueFlag, observer, pool);
    making.join();
    std::size_t used = 0;
    if (foldersSorted) {
        used = PutFolderLines(lines, used, pairs, paths, pool);
    }
    if (state.ContinueFlag != 0) {
        lines[used++] = CountLine(pairs.size(), " 個のフォールダーがあります");
        used += 2;  // two empty lines
        observer.ProgressStepped(FixedProgressStep);
        ExportFilePairs(files, state.AttributeMask, state.SortColumn, filePairs, pool);
        pairs = std::move(filePairs);
        observer.ProgressStepped(FixedProgressStep);
    }
    observer.PairsCounted(pairs.size());

    long double byteTotal = 0;
    if (SortFileSort(pairs, PassMode::Counter, state.ContinueFlag, observer, pool)) {
        used = PutFileLines(lines, used, pairs, files, paths, byteTotal, pool);
    }
    lines[used++] = ByteTotalLine(byteTotal);
    lines[used++] = CountLine(pairs.size(), " 個のファイルがあります");
    lines.resize(used);
    return state.ContinueFlag != 0 ? ExportOutcome::Completed : ExportOutcome::Stopped;
}

void WriteListingFile(std::string_view fileName, const OutputLines& lines, ListingPool* pool) {
    ShiftJisPieces pieces(lines, pool);
    WriteTextFileBytes(fileName, [&pieces] { return pieces.next(); });
}

std::string TotalLinesText(std::size_t pairs) {
    return "総行数.....  " + IntToStr(static_cast<std::int64_t>(pairs));
}

}  // namespace qelm
