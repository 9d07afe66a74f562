#pragma once

// What the scan tests share: a tree and a level hook that record what the scan tells them,
// and a scan of drive c: with its usual settings.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FolderTreeSink.h"
#include "engine/ScanState.h"
#include "engine/TreeScan.h"
#include "platform/FileSystem.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm::testing {

struct RecordedNode {
    std::string text;
    std::size_t storeEntry;
    std::ptrdiff_t parentRecord;  // -1 for the root node
};

class RecordingTree : public FolderTreeSink {
  public:
    void RemoveAllNodes() override { nodes.clear(); }
    void AddRootNode(std::string_view text, std::size_t storeEntry) override {
        nodes.push_back({std::string(text), storeEntry, -1});
    }
    void AddChildNode(std::size_t parentRecord, std::string_view text,
                      std::size_t storeEntry) override {
        nodes.push_back({std::string(text), storeEntry, static_cast<std::ptrdiff_t>(parentRecord)});
    }
    void MarkUnreadable(std::size_t record, const ListingOutcome& outcome) override {
        unreadable.push_back({record, outcome});
    }
    void MarkExcluded(std::size_t record) override { excluded.push_back(record); }
    std::vector<RecordedNode> nodes;
    std::vector<UnreadableFolder> unreadable;
    std::vector<std::size_t> excluded;
};

class LevelHook : public ScanObserver {
  public:
    void LevelEnded(std::int32_t level) override {
        levels.push_back(level);
        if (onLevel) {
            onLevel(level);
        }
    }
    std::vector<std::int32_t> levels;
    std::function<void(std::int32_t)> onLevel;
};

inline constexpr std::string_view DriveText = "c: [data]";

// A small drive: AUTOEXEC.BAT, CONFIG.SYS, WINDOWS and DOS in the root,
// EDIT.COM in DOS, WIN.INI and the empty SYSTEM in WINDOWS.
inline MemoryFileSystem WorkedExampleDrive() {
    MemoryFileSystem fs;
    fs.addFile("/", "AUTOEXEC.BAT", 412);
    fs.addFile("/", "CONFIG.SYS", 120);
    const std::string windows = fs.addFolder("/", "WINDOWS");
    const std::string dos = fs.addFolder("/", "DOS");
    fs.addFile(dos, "EDIT.COM", 4000);
    fs.addFolder(windows, "SYSTEM");
    fs.addFile(windows, "WIN.INI", 1000);
    return fs;
}

/// Scans the folder at `location` as drive c: with the text "c: [data]", listing on `threads`
/// threads.
inline void ScanDrive(ScanState& state, FileSystem& fileSystem, std::string_view location,
                      RecordingTree& tree, LevelHook& hook,
                      unsigned threads = ListingPool::DefaultThreads()) {
    state.Run.CurrentDrive = "c:";
    state.Run.ContinueFlag = 1;
    state.Run.ChildCountList.clear();
    TreeMake(state, fileSystem, ScanRoot{DriveText, location}, tree, hook, threads);
}

/// As above, listing on the threads of `pool`.
inline void ScanDrive(ScanState& state, FileSystem& fileSystem, std::string_view location,
                      RecordingTree& tree, LevelHook& hook, ListingPool& pool) {
    state.Run.CurrentDrive = "c:";
    state.Run.ContinueFlag = 1;
    state.Run.ChildCountList.clear();
    TreeMake(state, fileSystem, ScanRoot{DriveText, location}, tree, hook, &pool);
}

/// The number of the folder record whose `Path` is `path`; 0 (the root's), and a failure of
/// the test, when there is none.
inline std::size_t FolderRecordOf(const ScanState& state, std::string_view path) {
    for (std::size_t r = 0; r < state.Result.FolderTable.recordCount(); ++r) {
        if (state.Result.FolderTable.path(r) == path) {
            return r;
        }
    }
    ADD_FAILURE() << "no folder " << path;
    return 0;
}

/// All 11 texts of a folder record, or all 6 of a file record, joined by "|".
inline std::string FolderRecordText(const ScanState& state, std::size_t record) {
    std::string text;
    for (std::size_t f = 0; f < FolderTable::RecordSize; ++f) {
        text += (f > 0 ? "|" : "");
        text += state.Result.FolderTable.field(record, static_cast<FolderField>(f));
    }
    return text;
}

inline std::string FileRecordText(const ScanState& state, std::size_t record) {
    std::string text;
    for (std::size_t f = 0; f < FileTable::RecordSize; ++f) {
        text += (f > 0 ? "|" : "");
        text += state.Result.FileTable.field(record, static_cast<FileField>(f));
    }
    return text;
}

}  // namespace qelm::testing
