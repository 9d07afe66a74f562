/*
 * Loads a saved scan from a file, writes one, and rebuilds the result tables from it. Reading and
 * writing are chains of functions that each ask the one below for the next part; `between` runs at
 * the plain end of the writing and at the file end of the reading, and zstd is put into the chain
 * by the file's name alone. The rebuild hands the saved folders to TreeMake as a file system,
 * rolls up the totals, and only then lays the saved facts over the result.
 */
#include "scanfile/ScanFiles.h"

#include <cstdio>

#include "engine/FolderTreeSink.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "platform/DriveText.h"
#include "platform/Failure.h"
#include "platform/InputFile.h"
#include "platform/TextFileWriter.h"
#include "scanfile/SavedScanFileSystem.h"
#include "scanfile/ScanFileReader.h"
#include "scanfile/ScanFileWriter.h"
#include "scanfile/ZstdStreams.h"

namespace qelm {

std::shared_ptr<SavedScan> LoadScanFile(std::string_view fileName,
                                        const std::function<void()>& between) {
    InputFile file(fileName);
    // Holds `file` and `between` by reference, so the source must not be kept past this call.
    ByteSource source = [&file, &between](char* buffer, std::size_t size) {
        between();
        return file.read(buffer, size);
    };
    if (NamesCompressedFile(fileName)) {
        // From here `between` runs before each compressed block taken from the file, not before
        // each part of the text handed to the reader.
        source = DecompressedSource(std::move(source));
    }
    try {
        return std::make_shared<SavedScan>(ReadScanFile(source));
    } catch (const ScanFileError& error) {
        // Only ScanFileError gets the file's name put before it; other exceptions, such as what
        // `between` raises to end the load, pass through unchanged.
        throw Failure("ﾌｧｲﾙ " + std::string(fileName) + " はスキャンのファイルではありません\n" +
                      error.what());
    }
}

void SaveScanFile(std::string_view fileName, const ScanResult& result, const SavedScanFacts& facts,
                  const ZoneRules& zone, unsigned threads, const std::function<void()>& between) {
    // Shared, so that copies of the lambda below go on from one position in the text.
    auto writer = std::make_shared<ScanFileWriter>(result, facts, zone);
    TextPieces pieces = [writer, &between] {
        between();
        return writer->next();
    };
    if (NamesCompressedFile(fileName)) {
        pieces = CompressedPieces(std::move(pieces), threads);
    }
    WriteTextFileBytes(fileName, pieces);
}

std::string DriveTextOf(const SavedScanFacts& facts) {
    const ScanOrigin& origin = facts.origin;
    return origin.driveText.empty() ? DriveItemText(origin.letter, origin.root) : origin.driveText;
}

std::string ScanTimeText(std::int64_t seconds, const ZoneRules& zone) {
    const LocalTime time = zone.localTimeOf(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", time.year, time.month, time.day,
                  time.hour, time.minute);
    return text;
}

void TakeSavedGaps(ScanResult& result, const SavedScanFacts& facts) {
    // The saved scan's own account of its gaps stands: some of them (dot folders skipped,
    // the blocks files and folders take where their sizes were lengths) are not in the file.
    if (facts.origin.program.empty()) {
        // An empty `program` marks a scan this program saved; for another program's scan the gaps
        // found by the rebuild stay.
        result.Gaps = facts.gaps;
    }
}

namespace {

/// Ends the scan of a saved scan's folders after the level it is in once `stop` is set.
class StopWhenAsked : public ScanObserver {
  public:
    StopWhenAsked(const std::atomic<bool>* stop, ScanState& state) : stop_(stop), state_(state) {}
    void LevelEnded(std::int32_t) override {
        if (stop_ != nullptr && *stop_) {
            state_.Run.ContinueFlag = 0;
        }
    }

  private:
    const std::atomic<bool>* stop_;
    ScanState& state_;
};

}  // namespace

std::unique_ptr<ScanResult> TablesOfSavedScan(const std::shared_ptr<const SavedScan>& scan,
                                              const std::shared_ptr<const ZoneRules>& zone,
                                              unsigned threads, const std::atomic<bool>* stop) {
    auto state = std::make_unique<ScanState>();
    // Must be set before TreeMake, as StopWhenAsked ends the scan by clearing it.
    state->Run.ContinueFlag = 1;
    state->Run.CurrentDrive = DriveOfLetter(scan->facts.origin.letter);
    state->Run.Choices = scan->facts.choices;
    SavedScanFileSystem folders(scan, zone);
    DiscardedTree tree;
    StopWhenAsked levels(stop, *state);
    TreeMake(*state, folders, {DriveTextOf(scan->facts), scan->facts.origin.root}, tree, levels,
             threads);
    // A stopped scan leaves tables without the deeper levels, so they are dropped; a stop set
    // after the last level drops complete ones too.
    if (stop != nullptr && *stop) {
        return nullptr;
    }
    RollUpScan(*state);
    TakeSavedGaps(state->Result, scan->facts);
    state->Result.Choices = scan->facts.choices;
    state->Result.Origin = scan->facts.origin;
    return std::make_unique<ScanResult>(std::move(state->Result));
}

}  // namespace qelm
