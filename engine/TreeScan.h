#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FolderListing.h"
#include "engine/FolderTreeSink.h"
#include "engine/ListingPool.h"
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

/// A scan of a drive, breadth first and level by level, in steps that its caller takes: list
/// the folders of a level (on the threads of a pool while the caller goes on, or one after the
/// other as they are appended), append what they found to the tables and the tree in the
/// order of the walk, piece by piece, then end the level. The tables and the tree change only
/// in `start` and `appendSome`, on the caller's thread; the results are the same for any
/// number of threads.
class LevelScan {
  public:
    /// A scan of `root` into `state`'s tables and `tree`, listing on `pool`, or on the caller's
    /// thread when there is none. Expects `CurrentDrive` set, `ChildCountList` empty and
    /// `ContinueFlag` 1.
    LevelScan(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
              ListingPool* pool);

    /// Waits for listings still running on the pool.
    ~LevelScan();

    LevelScan(const LevelScan&) = delete;
    LevelScan& operator=(const LevelScan&) = delete;

    /// Empties the tree and the tables, makes the root record and the root node.
    void start();

    /// The index of the level being scanned.
    std::int32_t level() const { return level_; }

    /// Lists the folders of the level. With a pool, calls `listed` on one of its threads once
    /// every folder is listed; without one, lists nothing yet and calls `listed` at once.
    void listLevel(std::function<void()> listed);

    /// Appends what the level found, in slot order, until all is appended or about `budget`
    /// records and nodes are; true when the level is appended. A failure raised while
    /// listing a folder is raised here, at that folder's turn.
    bool appendSome(std::size_t budget);

    /// Ends the level: `LastLevel` takes its index.
    void endLevel();

    /// Whether the next level is to be scanned: `ContinueFlag` is 1, the level found a
    /// subfolder, fewer than 16000 folders were found and the level was not level 10. Moves on
    /// to that level when it is.
    bool nextLevel();

  private:
    struct Slot;
    struct SplitListing;

    void listSlot(std::size_t slot);
    /// The listing of the slot's folder; none when the folder is large and its parts are
    /// being read on the pool, the last of which finishes the slot.
    std::optional<ListedFolder> listFolderOf(std::size_t slot);
    void listInParts(std::size_t slot, const ListingRequest& request,
                     std::unique_ptr<OpenFolder> folder);
    void finishSlot(std::size_t slot, std::optional<ListedFolder> listed,
                    std::exception_ptr failure);
    void jobEnded();
    ListingRequest requestOf(const Slot& slot) const;
    void storeNodeIndex(std::size_t record, std::size_t& entry);
    bool appendSlot(std::size_t slot, std::size_t& budget);

    ScanState& state_;
    FileSystem& fileSystem_;
    const std::string driveText_;
    const std::string rootLocation_;
    FolderTreeSink& tree_;
    ListingPool* pool_;
    std::unique_ptr<DriveReader> drive_;  // while the scan lists

    std::int32_t level_ = 0;
    std::size_t nextToList_ = 0;  // the next folder record a real slot lists
    std::size_t nextRecord_ = 1;  // the record of the next node
    std::int32_t FolderTotal = 0;
    bool foundSubfolder_ = false;
    bool continueAtStart_ = true;
    // Entries [previousBegin_, previousEnd_) of ChildCountList belong to the level before.
    std::size_t previousBegin_ = 0;
    std::size_t previousEnd_ = 0;
    std::size_t levelBegin_ = 0;

    std::vector<Slot> slots_;
    std::size_t nextSlot_ = 0;
    std::function<void()> listed_;
    std::atomic<std::size_t> slotsToList_ = 0;

    std::mutex runningMutex_;
    std::condition_variable runningDone_;
    std::size_t running_ = 0;  // jobs of this scan on the pool
};

/// Scans the drive breadth first, level by level, into `FolderTable` and `FileTable` and the
/// tree, listing the folders of each level on `threads` threads (1: one folder after the
/// other on the caller's thread). Expects `CurrentDrive` set, `ChildCountList` empty and
/// `ContinueFlag` 1. Stops after a level when `ContinueFlag` is 0, when the level found no
/// subfolder, when 16000 folders were found, or after level 10; the folders the last level
/// found are recorded, not listed.
void TreeMake(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
              ScanObserver& observer, unsigned threads = ListingPool::DefaultThreads());

/// As above, listing on the threads of `pool`, or one folder after the other on the caller's
/// thread without one.
void TreeMake(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
              ScanObserver& observer, ListingPool* pool);

}  // namespace qelm
