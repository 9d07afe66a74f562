#pragma once

// What the tests of saved scans share: a scan of a drive with chosen choices, the scan's
// tables, gaps and listing as texts to compare, and a saved scan written into a string and
// read back from one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ScanFixture.h"
#include "engine/ScanState.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "listing/ListingExport.h"
#include "platform/FileSystem.h"
#include "platform/PosixZoneRule.h"
#include "platform/ZoneRules.h"
#include "scanfile/SavedScanFileSystem.h"
#include "scanfile/ScanFileReader.h"
#include "scanfile/ScanFileWriter.h"
#include "scanfile/ScanFiles.h"

namespace qelm::testing {

/// A zone with daylight time, so that turning local times into seconds and back is tested.
inline std::shared_ptr<const ZoneRules> BerlinZone() {
    return std::make_shared<const ZoneRules>(PosixZoneRule::Parse("CET-1CEST,M3.5.0,M10.5.0/3"));
}

/// The sixteen settings of the options menu's four choices.
inline std::vector<ScanChoices> EveryChoice() {
    std::vector<ScanChoices> choices;
    for (int bits = 0; bits < 16; ++bits) {
        choices.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, {}});
    }
    return choices;
}

inline std::string ChoicesText(const ScanChoices& choices) {
    return std::string(choices.allLevels ? "all " : "") + (choices.dotFolders ? "dots " : "") +
           (choices.linksOnce ? "links-once " : "") + (choices.diskUsage ? "disk-usage" : "");
}

/// Scans `fileSystem` from `root` as the display command does, with `choices`, on `threads`
/// threads, and rolls the totals up.
inline std::unique_ptr<ScanState> ScanAndRollUp(FileSystem& fileSystem, std::string_view driveText,
                                                std::string_view root, const ScanChoices& choices,
                                                unsigned threads) {
    auto state = std::make_unique<ScanState>();
    state->Run.CurrentDrive = "c:";
    state->Run.ContinueFlag = 1;
    state->Run.Choices = choices;
    RecordingTree tree;
    NoLevelPause pause;
    TreeMake(*state, fileSystem, ScanRoot{driveText, root}, tree, pause, threads);
    RollUpScan(*state);
    state->Result.Choices = choices;
    return state;
}

/// The export of the tables in `sortColumn`'s order with every file, as ﾌｧｲﾙ保存 builds it.
inline std::vector<std::string> ListingOf(ScanState& state, std::int32_t sortColumn) {
    struct NoPause : ExportObserver {
        void CounterStarted() override {}
        void PassEnded(PassMode, std::int32_t) override {}
        void ProgressStepped(std::int32_t) override {}
        void PairsCounted(std::size_t) override {}
    } pause;
    state.View.AttributeMask = 39;
    state.View.SortColumn = sortColumn;
    state.Run.ContinueFlag = 1;
    OutputLines lines;
    EXPECT_EQ(SortFile(state, lines, pause), ExportOutcome::Completed);
    return {lines.begin(), lines.end()};
}

inline std::string GapsText(const ScanGaps& gaps) {
    const auto whole = [](long double bytes) {
        return std::to_string(static_cast<long long>(bytes));
    };
    return "not listed " + std::to_string(gaps.foldersNotListed) + ", dots skipped " +
           std::to_string(gaps.dotFoldersSkipped) + ", mount points " +
           std::to_string(gaps.mountPointsNotCrossed) + ", excluded " +
           std::to_string(gaps.excludedFolders) + (gaps.stopped ? ", stopped at " : ", ") +
           std::to_string(gaps.firstDepthNotListed) + ", folders' own " +
           (gaps.folderBytesKnown ? "" : "at least ") + whole(gaps.folderBytes) +
           (gaps.blocksReported ? ", blocks told" : ", no blocks told") + ", longer files " +
           std::to_string(gaps.longerFiles) + " by " + whole(gaps.beyondBlocks) +
           ", repeated names " + std::to_string(gaps.repeatedNames) + " of " +
           whole(gaps.repeatedBytes) + ", deleted open " +
           (gaps.deletedOpenKnown ? "" : "unknown ") + std::to_string(gaps.deletedOpenFiles) +
           " files " + std::to_string(gaps.deletedOpenBytes) + " bytes";
}

/// Everything of a scan that a window or the listing shows, as texts.
struct ScanTexts {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::vector<std::string> unreadable;
    std::vector<std::size_t> excluded;  // the records of the folders the patterns left out
    std::string gaps;
    std::int32_t lastLevel = 0;
    std::vector<std::string> byName;
    std::vector<std::string> bySize;

    bool operator==(const ScanTexts&) const = default;
};

inline ScanTexts TextsOf(ScanState& state) {
    ScanTexts texts;
    for (std::size_t r = 0; r < state.Result.FolderTable.recordCount(); ++r) {
        texts.folders.push_back(FolderRecordText(state, r));
    }
    for (std::size_t r = 0; r < state.Result.FileTable.recordCount(); ++r) {
        texts.files.push_back(FileRecordText(state, r));
    }
    for (const UnreadableFolder& folder : state.Result.UnreadableFolders) {
        texts.unreadable.push_back(std::to_string(folder.record) + " fault " +
                                   std::to_string(static_cast<int>(folder.outcome.fault)) +
                                   " error " + std::to_string(folder.outcome.error));
    }
    for (std::size_t r = 0; r < state.Result.FolderListings.size(); ++r) {
        if (state.Result.FolderListings[r].excluded) {
            texts.excluded.push_back(r);
        }
    }
    texts.gaps = GapsText(state.Result.Gaps);
    texts.lastLevel = state.Result.LastLevel;
    texts.byName = ListingOf(state, 0);
    texts.bySize = ListingOf(state, 2);
    return texts;
}

/// Expects `got` to be `expected`, field by field so that a difference shows where it is.
inline void ExpectSameTexts(const ScanTexts& got, const ScanTexts& expected,
                            const std::string& what) {
    EXPECT_EQ(got.folders, expected.folders) << what;
    EXPECT_EQ(got.files, expected.files) << what;
    EXPECT_EQ(got.unreadable, expected.unreadable) << what;
    EXPECT_EQ(got.excluded, expected.excluded) << what;
    EXPECT_EQ(got.gaps, expected.gaps) << what;
    EXPECT_EQ(got.lastLevel, expected.lastLevel) << what;
    EXPECT_EQ(got.byName, expected.byName) << what;
    EXPECT_EQ(got.bySize, expected.bySize) << what;
}

/// The whole file the writer makes of `state`'s scan.
inline std::string SavedText(const ScanState& state, const SavedScanFacts& facts,
                             const ZoneRules& zone) {
    ScanFileWriter writer(state.Result, facts, zone);
    std::string text;
    for (std::string_view piece = writer.next(); !piece.empty(); piece = writer.next()) {
        text.append(piece);
    }
    return text;
}

/// A source that gives `text` at most `chunk` bytes at a time.
inline ByteSource SourceOf(std::string_view text, std::size_t chunk = 1 << 20) {
    auto at = std::make_shared<std::size_t>(0);
    return [text, chunk, at](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, chunk, text.size() - *at});
        std::copy_n(text.data() + *at, n, buffer);
        *at += n;
        return n;
    };
}

/// Reads `text` as a saved scan.
inline std::shared_ptr<const SavedScan> ReadText(std::string_view text,
                                                 std::size_t chunk = 1 << 20) {
    return std::make_shared<const SavedScan>(ReadScanFile(SourceOf(text, chunk)));
}

/// Scans the saved scan `saved` as the display command shows it, on `threads` threads: with
/// its choices, and with the gaps it knew that such a scan cannot find.
inline std::unique_ptr<ScanState> ScanOfSaved(const std::shared_ptr<const SavedScan>& saved,
                                              std::shared_ptr<const ZoneRules> zone,
                                              unsigned threads) {
    SavedScanFileSystem fileSystem(saved, std::move(zone));
    std::unique_ptr<ScanState> state =
        ScanAndRollUp(fileSystem, DriveTextOf(saved->facts), fileSystem.rootLocation(),
                      saved->facts.choices, threads);
    TakeSavedGaps(state->Result, saved->facts);
    return state;
}

}  // namespace qelm::testing
