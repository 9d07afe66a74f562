#include "scanfile/ScanFiles.h"

#include "platform/DriveText.h"
#include "platform/Failure.h"
#include "platform/InputFile.h"
#include "platform/TextFileWriter.h"
#include "scanfile/ScanFileReader.h"
#include "scanfile/ScanFileWriter.h"
#include "scanfile/ZstdStreams.h"

namespace qelm {

std::shared_ptr<SavedScan> LoadScanFile(std::string_view fileName) {
    InputFile file(fileName);
    ByteSource source = [&file](char* buffer, std::size_t size) {
        return file.read(buffer, size);
    };
    if (NamesCompressedFile(fileName)) {
        source = DecompressedSource(std::move(source));
    }
    try {
        return std::make_shared<SavedScan>(ReadScanFile(source));
    } catch (const ScanFileError& error) {
        throw Failure("ﾌｧｲﾙ " + std::string(fileName) + " はスキャンのファイルではありません\n" +
                      error.what());
    }
}

void SaveScanFile(std::string_view fileName, const ScanState& state, const SavedScanFacts& facts,
                  const ZoneRules& zone, unsigned threads) {
    auto writer = std::make_shared<ScanFileWriter>(state, facts, zone);
    TextPieces pieces = [writer] { return writer->next(); };
    if (NamesCompressedFile(fileName)) {
        pieces = CompressedPieces(std::move(pieces), threads);
    }
    WriteTextFileBytes(fileName, pieces);
}

std::string DriveTextOf(const SavedScanFacts& facts) {
    return facts.driveText.empty() ? DriveItemText(facts.letter, facts.root) : facts.driveText;
}

void TakeSavedGaps(ScanState& state, const SavedScanFacts& facts) {
    if (facts.program.empty()) {
        state.Gaps.dotFoldersSkipped = facts.gaps.dotFoldersSkipped;
        state.Gaps.deletedOpenKnown = facts.gaps.deletedOpenKnown;
        state.Gaps.deletedOpenFiles = facts.gaps.deletedOpenFiles;
        state.Gaps.deletedOpenBytes = facts.gaps.deletedOpenBytes;
    }
}

}  // namespace qelm
