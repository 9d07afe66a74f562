#include "listing/ListingExport.h"

#include <algorithm>
#include <string_view>
#include <vector>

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
constexpr std::size_t LinePiece = 1 << 12;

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
    // A total not above zero is written as zero.
    return Quoted(FormatThousandsOrZero(std::max(byteTotal, 0.0L)) + " バイト");
}

/// Appends the file line of `info` to `line`.
void AppendFileLine(std::string& line, const RecFileInfo& info, std::string_view folder) {
    // `folder` is in the export's form already; the name is the table's.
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
}

/// Appends a folder line for each pair, in pair order.
void AppendFolderLines(OutputLines& lines, const PairList& pairs, const ExportPaths& paths,
                       ListingPool* pool) {
    lines.appendPieces(pairs.size(), LinePiece, pool,
                       [&](std::size_t begin, std::size_t end, OutputLines::Block& block) {
                           for (std::size_t i = begin; i < end; ++i) {
                               block.text() += '"';
                               block.text() += paths.folderPath(pairs[i].number);
                               block.text() += '"';
                               block.endLine();
                           }
                       });
}

/// What the file lines count: their files and the sum of their sizes, each file of several
/// names at its first name alone when it is so counted.
struct FileLineTotals {
    long double bytes = 0;
    std::size_t files = 0;
};

/// Appends a file line for each pair, in pair order, and returns what they count. The pieces
/// sum their own sizes and the sums are added in piece order; sizes are whole numbers, which
/// the extended precision adds exactly, so the total is the one-by-one sum.
FileLineTotals AppendFileLines(OutputLines& lines, const PairList& pairs, const FileTable& files,
                               const ExportPaths& paths, ListingPool* pool) {
    std::vector<FileLineTotals> pieceTotals((pairs.size() + LinePiece - 1) / LinePiece);
    lines.appendPieces(
        pairs.size(), LinePiece, pool,
        [&](std::size_t begin, std::size_t end, OutputLines::Block& block) {
            RecFileInfo info;
            FileLineTotals total;
            block.text().reserve((end - begin) * 100);
            for (std::size_t i = begin; i < end; ++i) {
                const Pair& pair = pairs[i];
                // In any order but by name the records are visited at random; asking for one
                // a few pairs ahead lets memory deliver it while this line is built.
                if (i + LookAhead < pairs.size()) {
                    __builtin_prefetch(files.rawName(pairs[i + LookAhead].number).data());
                }
                DirFileDisp(files, pair.number * FileTable::RecordSize, ExportFill, info,
                            total.bytes);
                total.files += files.counted(pair.number) ? 1 : 0;
                AppendFileLine(block.text(), info, paths.fileFolder(pair.number));
                block.endLine();
            }
            pieceTotals[begin / LinePiece] = total;
        });
    FileLineTotals totals;
    for (const FileLineTotals& piece : pieceTotals) {
        totals.bytes += piece.bytes;
        totals.files += piece.files;
    }
    return totals;
}

}  // namespace

ExportOutcome SortFile(const ScanState& state, OutputLines& lines, ExportObserver& observer,
                       ListingPool* pool) {
    const FolderTable& folders = state.Result.FolderTable;
    const FileTable& files = state.Result.FileTable;
    lines.clear();
    // The list of the file pairs, as long as there can be, is made on the pool's threads
    // while the folders are sorted, and then filled in place.
    PairList filePairs;
    KeyTexts keys;  // of the file pairs
    ParallelWork making(pool, 1, 1,
                        [&](std::size_t, std::size_t) { filePairs.resize(files.recordCount()); });

    const ExportPaths paths(folders, files);
    PairList pairs = FolderPairs(folders, paths);
    observer.ProgressStepped(FixedProgressStep);
    const bool foldersSorted =
        SortFileSort(pairs, PassMode::Progress, state.Run.ContinueFlag, observer, pool);
    making.join();
    if (foldersSorted) {
        AppendFolderLines(lines, pairs, paths, pool);
    }
    if (state.Run.ContinueFlag != 0) {
        lines.push_back(CountLine(pairs.size(), " 個のフォールダーがあります"));
        lines.push_back({});
        lines.push_back({});
        observer.ProgressStepped(FixedProgressStep);
        ExportFilePairs(files, state.View.AttributeMask, state.View.SortColumn, filePairs, keys,
                        pool);
        pairs = std::move(filePairs);
        observer.ProgressStepped(FixedProgressStep);
    }
    observer.PairsCounted(pairs.size());

    FileLineTotals totals{0, pairs.size()};
    if (SortFileSort(pairs, PassMode::Counter, state.Run.ContinueFlag, observer, pool)) {
        totals = AppendFileLines(lines, pairs, files, paths, pool);
    }
    lines.push_back(ByteTotalLine(totals.bytes));
    lines.push_back(CountLine(totals.files, " 個のファイルがあります"));
    return state.Run.ContinueFlag != 0 ? ExportOutcome::Completed : ExportOutcome::Stopped;
}

void WriteListingFile(std::string_view fileName, const OutputLines& lines, ListingPool* pool) {
    ShiftJisPieces pieces(lines, pool);
    WriteTextFileBytes(fileName, [&pieces] { return pieces.next(); });
}

std::string TotalLinesText(std::size_t pairs) {
    return "総行数.....  " + IntToStr(static_cast<std::int64_t>(pairs));
}

}  // namespace qelm
