#include "listing/ListingExport.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ParallelWork.h"
#include "engine/TextFormat.h"
#include "listing/ExportOrder.h"
#include "listing/ExportPaths.h"
#include "listing/FilePairs.h"
#include "listing/FileRow.h"
#include "listing/OrderedPieces.h"
#include "listing/ShiftJisPieces.h"
#include "platform/TextFileWriter.h"

namespace qelm {

namespace {

constexpr std::int32_t FixedProgressStep = 5;
constexpr std::size_t LookAhead = 8;
constexpr std::size_t LinePiece = 1 << 9;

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

/// What the file lines count: their files and the sum of their sizes, each file of several
/// names at its first name alone when it is so counted.
struct FileLineTotals {
    long double bytes = 0;
    std::size_t files = 0;
};

/// The record numbers of `pairs`, in their order; the pairs are released.
std::vector<std::uint32_t> NumbersOf(PairList& pairs, ListingPool* pool) {
    std::vector<std::uint32_t> numbers(pairs.size());
    ParallelFor(pool, pairs.size(), LinePiece, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            numbers[i] = static_cast<std::uint32_t>(pairs[i].number);
        }
    });
    PairList().swap(pairs);
    return numbers;
}

/// The records of the runs of `pairs`, run by run in pair order, those of a run that pass
/// the filter in table order: `passing` in all.
std::vector<std::uint32_t> RecordsOfRuns(const PairList& pairs, const std::vector<RecordRun>& runs,
                                         std::size_t passing, const FileTable& files,
                                         std::int32_t attributeMask) {
    std::vector<std::uint32_t> records;
    records.reserve(passing);
    for (const Pair& pair : pairs) {
        const RecordRun& run = runs[pair.number];
        for (std::uint32_t f = run.first; f < run.end; ++f) {
            if (PassesAttributeFilter(files.attributes(f), attributeMask)) {
                records.push_back(f);
            }
        }
    }
    return records;
}

/// The listing of an export once its two sorts have run, made into lines a piece at a time:
/// the folder lines in pieces of LinePiece folders, the folder count and the two empty lines,
/// the file lines in pieces of LinePiece files, and then the byte total and the file count,
/// which take what the file lines counted. What a stop left out of the listing has no piece.
/// Of the sorted pairs only their record numbers are kept, so that the lines are made with
/// little beside the tables. The tables must stay unchanged while it is in use.
class SortedListing {
  public:
    /// How the files are sorted in any order but by name: as pairs, each with its key texts, or
    /// as one word a file (ExportFileOrder), which gives the same order in far less memory.
    enum class FileSort { Pairs, Words };

    SortedListing(const ScanState& state, FileSort fileSort)
        : state_(state), files_(state.Result.FileTable), fileSort_(fileSort) {}

    /// Builds the pairs and runs the two sorts through `observer`, on `pool` as well where one
    /// is given.
    ExportOutcome sort(ExportObserver& observer, ListingPool* pool);

    /// The folder lines: none after a stop during the folder sort.
    std::size_t folderLines() const { return folderOrder_.size(); }

    /// Whether the folder count and the two empty lines follow the folder lines.
    bool counted() const { return counted_; }

    /// The file lines: none after a stop.
    std::size_t fileLines() const { return fileOrder_.size(); }

    /// Appends the folder lines [begin, end) to `block`.
    void appendFolderLines(std::size_t begin, std::size_t end, OutputLines::Block& block) const;

    /// The folder count and the two empty lines.
    std::vector<std::string> countLines() const {
        return {CountLine(folderCount_, " 個のフォールダーがあります"), {}, {}};
    }

    /// Appends the file lines [begin, end), which begin a piece of LinePiece file lines, to
    /// `block`, and keeps what they count for lastLines().
    void appendFileLines(std::size_t begin, std::size_t end, OutputLines::Block& block);

    /// The byte total and the file count; once every file line is made.
    std::vector<std::string> lastLines() const;

    /// The pieces of every line but the last ones.
    std::size_t pieces() const {
        return PiecesOf(folderLines()) + (counted_ ? 1 : 0) + PiecesOf(fileLines());
    }

    /// Appends the lines of piece `piece` to `block`; for several pieces at once.
    void appendPiece(std::size_t piece, OutputLines::Block& block);

  private:
    static std::size_t PiecesOf(std::size_t lines) { return (lines + LinePiece - 1) / LinePiece; }

    const ScanState& state_;
    const FileTable& files_;
    const FileSort fileSort_;
    std::optional<ExportPaths> paths_;
    std::vector<std::uint32_t> folderOrder_;  // the folder records in path order
    bool counted_ = false;
    std::size_t folderCount_ = 0;
    std::vector<std::uint32_t> fileOrder_;  // the file records in the chosen order
    std::size_t fileCount_ = 0;             // the file pairs, or what a stop left in their place
    std::vector<FileLineTotals> pieceTotals_;
};

ExportOutcome SortedListing::sort(ExportObserver& observer, ListingPool* pool) {
    const FolderTable& folders = state_.Result.FolderTable;
    // In name order the files of a folder are sorted as one, in the order the table holds
    // them, and need a pair a folder. In any other order the list of the file pairs, as long
    // as there can be, is made on the pool's threads while the folders are sorted, and then
    // filled in place; as words, the records are put in order before the passes are made.
    const bool byName = state_.View.SortColumn == 0;
    const bool byWords = !byName && fileSort_ == FileSort::Words;
    PairList filePairs;
    KeyTexts keys;  // of the file pairs
    std::vector<RecordRun> runs;
    std::vector<std::uint32_t> wordOrder;
    ParallelWork making(pool, byName || byWords ? 0 : 1, 1,
                        [&](std::size_t, std::size_t) { filePairs.resize(files_.recordCount()); });

    KeyTexts folderKeys;  // of the folder pairs, freed once they are ordered
    PairList pairs = FolderPairs(folders, folderKeys);
    observer.ProgressStepped(FixedProgressStep);
    const bool foldersSorted =
        SortFileSort(pairs, PassMode::Progress, state_.Run.ContinueFlag, observer, pool);
    making.join();
    std::size_t files = 0;  // the file pairs
    if (state_.Run.ContinueFlag != 0) {
        counted_ = true;
        folderCount_ = pairs.size();
        folderOrder_ = NumbersOf(pairs, pool);
        PairList().swap(pairs);
        KeyTexts().swap(folderKeys);
        observer.ProgressStepped(FixedProgressStep);
        if (byName) {
            pairs = ExportFolderRuns(files_, state_.View.AttributeMask, keys, runs, files);
        } else if (byWords) {
            wordOrder =
                ExportFileOrder(files_, state_.View.AttributeMask, state_.View.SortColumn, pool);
            files = wordOrder.size();
        } else {
            ExportFilePairs(files_, state_.View.AttributeMask, state_.View.SortColumn, filePairs,
                            keys, pool);
            pairs = std::move(filePairs);
            files = pairs.size();
        }
        observer.ProgressStepped(FixedProgressStep);
    } else {
        files = pairs.size();  // the folder pairs, which the file sort then finds stopped
        if (foldersSorted) {
            folderOrder_ = NumbersOf(pairs, pool);
        }
    }
    observer.PairsCounted(files);

    fileCount_ = files;
    if (counted_ && byWords) {
        if (SortFilePasses(files, PassMode::Counter, state_.Run.ContinueFlag, observer)) {
            fileOrder_ = std::move(wordOrder);
        }
    } else if (counted_ && byName) {
        if (SortFileSortOfRuns(pairs, files, PassMode::Counter, state_.Run.ContinueFlag, observer,
                               pool)) {
            fileOrder_ = RecordsOfRuns(pairs, runs, files, files_, state_.View.AttributeMask);
        }
    } else if (SortFileSort(pairs, PassMode::Counter, state_.Run.ContinueFlag, observer, pool)) {
        fileOrder_ = NumbersOf(pairs, pool);
    }
    pieceTotals_.resize(PiecesOf(fileOrder_.size()));
    // Only the lines need the paths: made once the sorts have given back what they took.
    paths_.emplace(folders, files_);
    return state_.Run.ContinueFlag != 0 ? ExportOutcome::Completed : ExportOutcome::Stopped;
}

void SortedListing::appendFolderLines(std::size_t begin, std::size_t end,
                                      OutputLines::Block& block) const {
    for (std::size_t i = begin; i < end; ++i) {
        block.text() += '"';
        block.text() += paths_->folderPath(folderOrder_[i]);
        block.text() += '"';
        block.endLine();
    }
}

// The pieces sum their own sizes and the sums are added in piece order; sizes are whole
// numbers, which the extended precision adds exactly, so the total is the one-by-one sum.
void SortedListing::appendFileLines(std::size_t begin, std::size_t end, OutputLines::Block& block) {
    RecFileInfo info;
    FileLineTotals total;
    block.text().reserve(block.text().size() + (end - begin) * 100);
    for (std::size_t i = begin; i < end; ++i) {
        const std::uint32_t record = fileOrder_[i];
        // In any order but by name the records are visited at random; asking for one a few
        // lines ahead lets memory deliver it while this line is built.
        if (i + LookAhead < fileOrder_.size()) {
            __builtin_prefetch(files_.rawName(fileOrder_[i + LookAhead]).data());
        }
        DirFileDisp(files_, record * FileTable::RecordSize, ExportFill, info, total.bytes);
        total.files += files_.counted(record) ? 1 : 0;
        AppendFileLine(block.text(), info, paths_->fileFolder(record));
        block.endLine();
    }
    pieceTotals_[begin / LinePiece] = total;
}

std::vector<std::string> SortedListing::lastLines() const {
    FileLineTotals totals{0, fileCount_};
    if (!fileOrder_.empty()) {
        totals.files = 0;
        for (const FileLineTotals& piece : pieceTotals_) {
            totals.bytes += piece.bytes;
            totals.files += piece.files;
        }
    }
    return {ByteTotalLine(totals.bytes), CountLine(totals.files, " 個のファイルがあります")};
}

void SortedListing::appendPiece(std::size_t piece, OutputLines::Block& block) {
    const std::size_t folderPieces = PiecesOf(folderLines());
    if (piece < folderPieces) {
        const std::size_t begin = piece * LinePiece;
        appendFolderLines(begin, std::min(begin + LinePiece, folderLines()), block);
        return;
    }
    piece -= folderPieces;
    if (counted_ && piece-- == 0) {
        for (const std::string& line : countLines()) {
            block.text() += line;
            block.endLine();
        }
        return;
    }
    const std::size_t begin = piece * LinePiece;
    appendFileLines(begin, std::min(begin + LinePiece, fileLines()), block);
}

}  // namespace

ExportOutcome SortFile(const ScanState& state, OutputLines& lines, ExportObserver& observer,
                       ListingPool* pool) {
    lines.clear();
    SortedListing listing(state, SortedListing::FileSort::Pairs);
    const ExportOutcome outcome = listing.sort(observer, pool);
    lines.appendPieces(listing.folderLines(), LinePiece, pool,
                       [&](std::size_t begin, std::size_t end, OutputLines::Block& block) {
                           listing.appendFolderLines(begin, end, block);
                       });
    if (listing.counted()) {
        for (const std::string& line : listing.countLines()) {
            lines.push_back(line);
        }
    }
    lines.appendPieces(listing.fileLines(), LinePiece, pool,
                       [&](std::size_t begin, std::size_t end, OutputLines::Block& block) {
                           listing.appendFileLines(begin, end, block);
                       });
    for (const std::string& line : listing.lastLines()) {
        lines.push_back(line);
    }
    return outcome;
}

void WriteListingFile(std::string_view fileName, const OutputLines& lines, ListingPool* pool) {
    ShiftJisPieces pieces(lines, pool);
    WriteTextFileBytes(fileName, [&pieces] { return pieces.next(); });
}

ExportOutcome ExportListing(const ScanState& state, ExportObserver& observer, ListingPool* pool,
                            const ListingWriter& write) {
    SortedListing listing(state, SortedListing::FileSort::Words);
    if (listing.sort(observer, pool) != ExportOutcome::Completed) {
        return ExportOutcome::Stopped;
    }
    OrderedPieces pieces(
        listing.pieces(),
        [&listing](std::size_t piece, std::string& bytes) {
            OutputLines::Block block;
            listing.appendPiece(piece, block);
            bytes.reserve(block.bytes() + 2 * block.lines());
            for (std::size_t i = 0; i < block.lines(); ++i) {
                AppendTextLine(bytes, block.line(i));
            }
        },
        pool);
    std::string last;
    bool lastGiven = false;
    write([&]() -> std::string_view {
        if (const std::string_view piece = pieces.next(); !piece.empty()) {
            return piece;
        }
        if (lastGiven) {
            return {};
        }
        // Every file line is made once its piece was given.
        lastGiven = true;
        for (const std::string& line : listing.lastLines()) {
            AppendTextLine(last, line);
        }
        return last;
    });
    return ExportOutcome::Completed;
}

ExportOutcome ExportListingFile(const ScanState& state, std::string_view fileName,
                                ExportObserver& observer, ListingPool* pool) {
    return ExportListing(state, observer, pool, [fileName](const TextPieces& pieces) {
        WriteTextFileBytes(fileName, pieces);
    });
}

std::string TotalLinesText(std::size_t pairs) {
    return "総行数.....  " + IntToStr(static_cast<std::int64_t>(pairs));
}

}  // namespace qelm
