#pragma once

#include <cstdint>
#include <string_view>

#include "engine/FolderTreeSink.h"
#include "engine/ScanState.h"
#include "platform/FileSystem.h"

namespace qelm {

/// Called at the end of every level of a scan: the place where the windows let pending
/// messages through (and the stop button clears `ContinueFlag`) and step the progress bar.
class ScanObserver {
  public:
    virtual ~ScanObserver() = default;
    virtual void LevelEnded(std::int32_t level) = 0;
};

/// The level hook of a scan that nothing can stop.
class NoLevelPause : public ScanObserver {
  public:
    void LevelEnded(std::int32_t) override {}
};

/// The drive being scanned: the drive selector's text, which names the root record and the
/// root node, and where the file system finds the drive's root folder.
struct ScanRoot {
    std::string_view driveText;
    std::string_view location;
};

/// Deepest level index a scan lists, and the folder count after which it stops.
inline constexpr std::int32_t LastScanLevel = 10;
inline constexpr std::int32_t FolderLimit = 16000;

/// Scans the drive breadth first, level by level, into `FolderTable` and `FileTable` and the
/// tree. Expects `CurrentDrive` set, `ChildCountList` empty and `ContinueFlag` 1. Stops after
/// a level when `ContinueFlag` is 0, when the level found no subfolder, when 16000 folders
/// were found, or after level 10; the folders the last level found are recorded, not listed.
void TreeMake(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
              ScanObserver& observer);

}  // namespace qelm
