#include "listing/ListingExport.h"

#include <string_view>

#include "engine/TextFormat.h"
#include "listing/ExportPaths.h"
#include "listing/FilePairs.h"
#include "listing/FileRow.h"

namespace qelm {

namespace {

constexpr std::int32_t FixedProgressStep = 5;
constexpr std::size_t LookAhead = 8;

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

}  // namespace

ExportOutcome SortFile(const ScanState& state, OutputLines& lines, ExportObserver& observer) {
    const FolderTable& folders = state.FolderTable;
    const FileTable& files = state.FileTable;
    lines.clear();
    lines.reserve(folders.recordCount() + files.recordCount() + 5);

    const ExportPaths paths(folders, files);
    PairList pairs = FolderPairs(folders);
    observer.ProgressStepped(FixedProgressStep);
    if (SortFileSort(pairs, PassMode::Progress, state.ContinueFlag, observer)) {
        for (const Pair& pair : pairs) {
            lines.push_back(Quoted(paths.folderPath(pair.number)));
        }
    }
    if (state.ContinueFlag != 0) {
        lines.push_back(CountLine(pairs.size(), " 個のフォールダーがあります"));
        lines.emplace_back();
        lines.emplace_back();
        observer.ProgressStepped(FixedProgressStep);
        pairs = ExportFilePairs(files, state.AttributeMask, state.SortColumn);
        observer.ProgressStepped(FixedProgressStep);
    }
    observer.PairsCounted(pairs.size());

    long double byteTotal = 0;
    if (SortFileSort(pairs, PassMode::Counter, state.ContinueFlag, observer)) {
        RecFileInfo info;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const Pair& pair = pairs[i];
            // In any order but by name the records are visited at random; asking for one a
            // few pairs ahead lets memory deliver it while this line is built.
            if (i + LookAhead < pairs.size()) {
                __builtin_prefetch(
                    files.field(pairs[i + LookAhead].number, FileField::FileName).data());
            }
            DirFileDisp(files, pair.number * FileTable::RecordSize, ExportFill, info, byteTotal);
            lines.push_back(FileLine(info, paths.fileFolder(pair.number)));
        }
    }
    lines.push_back(ByteTotalLine(byteTotal));
    lines.push_back(CountLine(pairs.size(), " 個のファイルがあります"));
    return state.ContinueFlag != 0 ? ExportOutcome::Completed : ExportOutcome::Stopped;
}

std::string TotalLinesText(std::size_t pairs) {
    return "総行数.....  " + IntToStr(static_cast<std::int64_t>(pairs));
}

}  // namespace qelm
