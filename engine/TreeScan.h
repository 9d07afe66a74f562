#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FolderListing.h"
#include "engine/FolderTreeSink.h"
#include "engine/JobGroup.h"
#include "engine/KeptScan.h"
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
/// order of the walk, piece by piece, each folder as soon as it and every folder before it
/// are listed, then end the level. The tables and the tree change only in `start` and
/// `appendSome`, on the caller's thread, and the listings never read them; the results are
/// the same for any number of threads.
class LevelScan {
  public:
    /// How far appendSome got.
    enum class Appended {
        Level,    // the whole level is appended
        Budget,   // the budget is used up; more can be appended at once
        Waiting,  // the next folder's listing has not ended yet
    };

    /// A scan of `root` into `state`'s tables and `tree`, listing on `pool`, or on the caller's
    /// thread when there is none. Expects `CurrentDrive` set, `ChildCountList` empty and
    /// `ContinueFlag` 1.
    LevelScan(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
              ListingPool* pool);

    /// Waits for listings still running on the pool, unless they were abandoned or the scan
    /// ends in the middle of a level, as a failed one does: those are given up.
    ~LevelScan();

    LevelScan(const LevelScan&) = delete;
    LevelScan& operator=(const LevelScan&) = delete;

    /// Empties the tree and the tables, makes the root record and the root node.
    void start();

    /// Lists the drive through `drive`, its root opened for reading (FileSystem::openDrive),
    /// which a caller opens itself where that may take long; without one, the first level
    /// opens it.
    void useDrive(std::shared_ptr<DriveReader> drive) { drive_ = std::move(drive); }

    /// Takes the folders that `kept` holds as they were from it instead of the drive.
    void useKept(std::shared_ptr<const KeptScan> kept) { kept_ = std::move(kept); }

    /// The index of the level being scanned.
    std::int32_t level() const { return level_; }

    /// Lists the folders of the level. With a pool, `listed` is called on one of its threads
    /// after a listing has ended (calls that come before the next appendSome are left out);
    /// without one, nothing is listed yet and `listed` is called at once.
    void listLevel(std::function<void()> listed);

    /// Appends what the level found, in slot order, until all is appended, about `budget`
    /// records and nodes are, or the next folder is still being listed. A failure raised
    /// while listing a folder is raised here, at that folder's turn; the scan then gives up
    /// the level's other listings at once (see abandon) and can only be ended.
    Appended appendSome(std::size_t budget);

    /// Ends the level: `LastLevel` takes its index.
    void endLevel();

    /// Whether the next level is to be scanned: `ContinueFlag` is 1, the level found a
    /// subfolder, fewer than 16000 folders were found and the level was not level 10 (the last
    /// two only unless every level is to be scanned). Moves on to that level when it is.
    bool nextLevel();

    /// What the scan has appended so far: its folders (the root not counted), files and the
    /// bytes of those files, and the space the files and the folders listed take on the disk,
    /// each file's once however many names it has.
    struct Found {
        std::int64_t folders = 0;
        std::int64_t files = 0;
        long double bytes = 0;
        long double blocks = 0;
    };
    const Found& found() const { return foundCounts_; }

    /// How long ago a listing of the level last ended (or the level's listing began).
    std::chrono::steady_clock::duration sinceListingEnded() const;

    /// Gives up the listings of the level that have not ended: those not begun are skipped,
    /// those running go on holding only what is their own, and nothing more is appended. The
    /// scan can then only be ended, with the tables as they stand.
    void abandon();

  private:
    struct Request;
    struct Slot;
    struct Level;
    struct Retired;

    /// Slots appended whose rest is freed on the pool at once.
    static constexpr std::size_t RetiredBatch = 256;

    Appended appendUpTo(std::size_t budget);
    void storeNodeIndex(std::size_t record, std::size_t& entry);
    /// Notes at the scan's end what it did not list, from `depthNotListed` on when stopped.
    void endGaps(std::int32_t depthNotListed);
    bool appendSlot(Slot& slot, std::size_t& budget);
    void retire(Slot& slot);
    void freeRetired();
    /// Moves the last scan's tables to the pool to be freed there.
    void retireTables();

    ScanState& state_;
    FileSystem& fileSystem_;
    const std::string driveText_;
    const std::string rootLocation_;
    FolderTreeSink& tree_;
    ListingPool* pool_;
    std::shared_ptr<DriveReader> drive_;  // while the scan lists
    std::shared_ptr<const KeptScan> kept_;
    bool keptListsAsScan_ = false;  // the kept scan's paths begin as this one's

    std::int32_t level_ = 0;
    std::size_t nextRecord_ = 1;  // the record of the next node
    std::int64_t FolderTotal = 0;
    bool foundSubfolder_ = false;
    bool continueAtStart_ = true;
    bool abandoned_ = false;
    bool listingsOut_ = false;  // the level's listings are not all appended
    ScanChoices choices_;       // as they were when the scan started
    std::shared_ptr<std::atomic<bool>> allocationReported_;
    std::int64_t listedFolders_ = 0;  // the root and the folders whose listings are appended
    Found foundCounts_;
    // Entries [previousBegin_, previousEnd_) of ChildCountList belong to the level before.
    std::size_t previousBegin_ = 0;
    std::size_t previousEnd_ = 0;
    std::size_t levelBegin_ = 0;

    /// The folders the level found, in record order: the real slots of the next level.
    std::vector<Request> found_;
    std::shared_ptr<Level> current_;  // shared with its listings
    std::vector<Retired> retired_;
    std::size_t nextSlot_ = 0;
    std::optional<JobGroup> jobs_;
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
/// thread without one; the folders `kept` holds as they were are taken from it.
void TreeMake(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
              ScanObserver& observer, ListingPool* pool,
              std::shared_ptr<const KeptScan> kept = nullptr);

}  // namespace qelm
