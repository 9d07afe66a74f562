#include "engine/TreeScan.h"

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/FreedMemory.h"

namespace qelm {

namespace {

// A folder with more entries than this has them read and ordered by several threads at once.
constexpr std::size_t EntriesPerPart = 4096;

std::int64_t Ticks() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

}  // namespace

/// A folder to list, as the level before found it: its own copies of the texts its listing
/// needs, so that the listing never reads the tables the scan is appending to.
struct LevelScan::Request {
    std::size_t record = 0;
    std::int64_t parentId = 0;  // the folder's `FolderId`
    std::string path;           // its listing path: the root's alone (see ListingAppend)
    std::string location;
    FolderIdentity identity;
    std::int64_t ownAllocated = -1;        // the space it takes itself, as the level before saw it
    std::optional<FolderIdentity> parent;  // its parent's identity; none for the root
    bool excluded = false;                 // left out by a pattern: not listed
};

/// What is left of a slot once it is appended, to be freed.
struct LevelScan::Retired {
    std::unique_ptr<ListedFolder> listed;
    Request request;
};

/// One slot of a level: a folder to list, or a placeholder that lists nothing.
struct LevelScan::Slot {
    enum class Stage { Begin, Records, Nodes };

    bool real = false;
    Request request;

    // Written by the slot's listing before `ready` is set, read by the append after.
    std::unique_ptr<ListedFolder> listed;
    std::exception_ptr failure;
    std::atomic<bool> ready = false;

    // How far the append has got, on the scan's thread.
    Stage stage = Stage::Begin;
    std::optional<ListingAppend> append;
    std::size_t firstRecord = 0;
    std::int64_t firstId = 0;
    std::int32_t nodesLeft = 0;
};

/// The listings of one level, shared by the jobs that list it: everything a job touches is
/// here, so that a job that never returns holds up nothing but its own slot.
struct LevelScan::Level : std::enable_shared_from_this<LevelScan::Level> {
    std::int32_t index = 0;
    std::string root;
    std::shared_ptr<DriveReader> drive;
    std::shared_ptr<const KeptScan> kept;
    bool splitLarge = false;  // large folders are read in parts on the pool
    ScanChoices choices;
    // Whether the drive tells the space its files take, found out by the first level's
    // listing where sizes on disk are asked for; where it does not, sizes are lengths.
    std::shared_ptr<std::atomic<bool>> allocationReported;
    bool probeAllocation = false;
    std::optional<JobGroup::Handle> jobs;
    std::optional<ListingPool::Poster> poster;  // for the merges of large folders
    std::vector<Slot> slots;
    std::vector<std::size_t> real;  // the real slots, in slot order
    std::atomic<std::size_t> nextToTake = 0;
    std::function<void()> wake;  // told that a listing ended
    std::atomic<bool> wakePending = false;
    std::atomic<std::int64_t> lastEnded = 0;

    /// Whether sizes are the space files take on the disk.
    bool sizesOnDisk() const { return choices.diskUsage && allocationReported->load(); }

    ListingRequest requestOf(const Slot& slot) const {
        return {index,
                slot.request.parentId,
                slot.request.path,
                {root, slot.request.location, slot.request.identity, {}, slot.request.parent},
                choices.dotFolders,
                sizesOnDisk(),
                slot.request.ownAllocated,
                choices.exclusions.empty() ? nullptr : &choices.exclusions};
    }

    /// Lists real slots in slot order, as many as this job gets to; on a listing thread.
    void take() {
        for (std::size_t i = nextToTake++; i < real.size(); i = nextToTake++) {
            if (jobs->abandoned()) {
                return;
            }
            Slot& slot = slots[real[i]];
            try {
                if (std::optional<ListedFolder> listed = listFolder(real[i])) {
                    finish(slot, std::move(listed), nullptr);
                }
            } catch (...) {
                finish(slot, std::nullopt, std::current_exception());
            }
        }
    }

    /// The listing of slot `s`'s folder; none when the folder is large and its parts are being
    /// read on the pool, the last of which finishes the slot.
    std::optional<ListedFolder> listFolder(std::size_t s) {
        if (probeAllocation) {
            *allocationReported = ReportsAllocation(*drive, root);
        }
        const ListingRequest request = requestOf(slots[s]);
        if (request.place.location.empty() || slots[s].request.excluded) {
            return JoinParts(request, {}, nullptr);  // a mount point or a folder left out
        }
        if (kept) {
            if (std::optional<ListedFolder> listed = kept->listingOf(request)) {
                return listed;
            }
        }
        std::unique_ptr<OpenFolder> folder = drive->openFolder(request.place);
        if (splitLarge && folder->entryCount() > EntriesPerPart) {
            listInParts(s, request, std::move(folder));
            return std::nullopt;
        }
        return ListFolder(*folder, request);
    }

    void listInParts(std::size_t s, const ListingRequest& request,
                     std::unique_ptr<OpenFolder> folder);

    void finish(Slot& slot, std::optional<ListedFolder> listed, std::exception_ptr failure) {
        if (listed) {
            slot.listed = std::make_unique<ListedFolder>(std::move(*listed));
        }
        slot.failure = std::move(failure);
        slot.ready = true;
        lastEnded = Ticks();
        if (!wakePending.exchange(true)) {
            wake();
        }
    }
};

void LevelScan::Level::listInParts(std::size_t s, const ListingRequest& request,
                                   std::unique_ptr<OpenFolder> folder) {
    struct Split {
        std::unique_ptr<OpenFolder> folder;
        ListingRequest request;
        std::vector<ListingPart> parts;
        std::vector<std::exception_ptr> failures;
        std::atomic<std::size_t> partsLeft = 0;
    };
    auto split = std::make_shared<Split>();
    const std::size_t entries = folder->entryCount();
    const std::size_t count = (entries + EntriesPerPart - 1) / EntriesPerPart;
    split->folder = std::move(folder);
    split->request = request;
    split->parts.resize(count);
    split->failures.resize(count);
    split->partsLeft = count;
    // Each part is read and ordered by a job of its own; the one that ends last merges them.
    const auto readPart = [level = shared_from_this(), s, split, entries](std::size_t p) {
        try {
            split->parts[p] = ReadEntries(*split->folder, split->request, p * EntriesPerPart,
                                          std::min(entries, (p + 1) * EntriesPerPart));
        } catch (...) {
            split->failures[p] = std::current_exception();
        }
        if (--split->partsLeft > 0) {
            return;
        }
        Slot& slot = level->slots[s];
        for (const std::exception_ptr& failure : split->failures) {
            if (failure) {
                level->finish(slot, std::nullopt, failure);
                return;
            }
        }
        try {
            level->finish(slot,
                          JoinParts(split->request, std::move(split->parts), split->folder.get(),
                                    &*level->poster),
                          nullptr);
        } catch (...) {
            level->finish(slot, std::nullopt, std::current_exception());
        }
    };
    for (std::size_t p = 1; p < count; ++p) {
        jobs->postUrgent([readPart, p] { readPart(p); });
    }
    readPart(0);
}

LevelScan::LevelScan(ScanState& state, FileSystem& fileSystem, const ScanRoot& root,
                     FolderTreeSink& tree, ListingPool* pool)
    : state_(state),
      fileSystem_(fileSystem),
      driveText_(root.driveText),
      rootLocation_(root.location),
      tree_(tree),
      pool_(pool) {
    if (pool_ != nullptr) {
        jobs_.emplace(*pool_);
    }
}

LevelScan::~LevelScan() {
    // A scan that ends in the middle of a level (a failure) waits for none of its listings.
    if (listingsOut_) {
        abandon();
    }
    // The last level's memory is freed on the pool, as that of the others is; what the scan's
    // listings freed then goes back to the system. Where memory runs out for the post, here.
    // So is the scan kept from before, whose tables are as large as the new ones.
    if (pool_ == nullptr) {
        current_.reset();
        kept_.reset();
        ReturnFreedMemory();
        return;
    }
    try {
        freeRetired();
        pool_->post([done = std::move(current_), kept = std::move(kept_)]() mutable {
            done.reset();
            kept.reset();
            ReturnFreedMemory();
        });
    } catch (...) {
        retired_.clear();
        current_.reset();
        kept_.reset();
    }
}

void LevelScan::retireTables() {
    if (pool_ == nullptr) {
        return;
    }
    // Giving the records of millions of files back takes a while: it is done on the pool, away
    // from the thread that starts the scan. The memory is kept for the new scan's tables, not
    // trimmed: a trim now would hold the listing threads' allocations.
    auto old = std::make_shared<ScanResult>();
    ScanResult& result = state_.Result;
    old->FolderTable = std::move(result.FolderTable);
    old->FileTable = std::move(result.FileTable);
    old->UnreadableFolders = std::move(result.UnreadableFolders);
    old->LinkedNames = std::move(result.LinkedNames);
    old->FolderListings = std::move(result.FolderListings);
    pool_->post([old]() mutable { old.reset(); });
}

void LevelScan::start() {
    choices_ = state_.Run.Choices;
    keptListsAsScan_ = kept_ && kept_->listsAs(state_.Run.CurrentDrive);
    allocationReported_ = std::make_shared<std::atomic<bool>>(true);
    tree_.RemoveAllNodes();
    tree_.AddRootNode(driveText_, 0);
    retireTables();
    state_.Result.FolderTable.clear();
    state_.Result.FileTable.clear();
    state_.Result.UnreadableFolders.clear();
    state_.Result.Gaps = {};
    state_.Result.LinkedNames.clear();
    state_.Result.FolderListings.clear();
    state_.Result.NodeIndexCursor = 0;
    std::size_t rootEntry = 0;
    storeNodeIndex(0, rootEntry);
    state_.Result.FolderTable.appendRecord(
        {FolderTable::RootMark, FolderTable::RootMark, 0, driveText_, 0, driveText_},
        rootLocation_);
    state_.Result.FolderListings.emplace_back();
    level_ = 0;
    nextRecord_ = 1;
    FolderTotal = 0;
    previousBegin_ = previousEnd_ = 0;
    foundCounts_ = {};
    found_.clear();
    found_.push_back({0, 0, state_.Run.CurrentDrive, rootLocation_, {}, -1, std::nullopt});
    listedFolders_ = 0;
}

void LevelScan::storeNodeIndex(std::size_t record, std::size_t& entry) {
    // The store grows when a level finds more folders than it has room for.
    if (state_.Result.NodeIndexCursor == state_.Result.NodeIndexStore.size()) {
        state_.Result.NodeIndexStore.push_back(0);
    }
    entry = state_.Result.NodeIndexCursor++;
    state_.Result.NodeIndexStore[entry] = static_cast<std::int32_t>(record);
}

void LevelScan::listLevel(std::function<void()> listed) {
    if (!drive_) {
        drive_ = fileSystem_.openDrive(rootLocation_);
    }
    listingsOut_ = true;
    foundSubfolder_ = false;
    continueAtStart_ = state_.Run.ContinueFlag == 1;
    auto level = std::make_shared<Level>();
    level->index = level_;
    level->root = rootLocation_;
    level->drive = drive_;
    level->kept = keptListsAsScan_ ? kept_ : nullptr;
    level->splitLarge = pool_ != nullptr && pool_->threads() > 1;
    level->choices = choices_;
    level->allocationReported = allocationReported_;
    level->probeAllocation = choices_.diskUsage && level_ == 0;
    // The real slots of a level are the records the level before found, in record order; a
    // folder of an earlier level without subfolders goes on as a placeholder, but in a scan of
    // every level, whose walk would then grow with its folders times its levels.
    const std::vector<std::int32_t>& counts = state_.Run.ChildCountList;
    const bool placeholders = !choices_.allLevels;
    std::size_t slotCount = level_ == 0 ? 1 : 0;
    for (std::size_t e = previousBegin_; e < previousEnd_; ++e) {
        slotCount += counts[e] == 0 ? (placeholders ? 1 : 0) : static_cast<std::size_t>(counts[e]);
    }
    level->slots = std::vector<Slot>(slotCount);
    std::size_t nextFound = 0;
    const auto addReal = [&](std::size_t s) {
        Slot& slot = level->slots[s];
        slot.real = true;
        slot.request = std::move(found_[nextFound++]);
        level->real.push_back(s);
    };
    if (level_ == 0) {
        addReal(0);
    } else {
        std::size_t s = 0;
        for (std::size_t e = previousBegin_; e < previousEnd_; ++e) {
            if (counts[e] == 0 && placeholders) {
                level->slots[s++].ready = true;  // a placeholder lists nothing
            }
            for (std::int32_t c = 0; c < counts[e]; ++c) {
                addReal(s++);
            }
        }
    }
    found_.clear();
    levelBegin_ = state_.Run.ChildCountList.size();
    nextSlot_ = 0;
    // The level before is freed on the pool: its memory was taken there, and giving it back
    // from this thread would wait for the listing threads' allocator locks.
    if (current_ && jobs_) {
        jobs_->post([done = std::move(current_)] {});
    }
    current_ = level;

    if (pool_ == nullptr) {
        listed();
        return;
    }
    level->wake = std::move(listed);
    level->jobs = jobs_->handle();
    level->poster = pool_->poster();
    level->lastEnded = Ticks();
    // A few jobs take the folders in slot order, so that they end roughly in the order they
    // are appended in.
    const std::size_t takers = std::min<std::size_t>(pool_->threads(), level->real.size());
    for (std::size_t t = 0; t < takers; ++t) {
        jobs_->post([level] { level->take(); });
    }
}

LevelScan::Appended LevelScan::appendSome(std::size_t budget) {
    try {
        return appendUpTo(budget);
    } catch (...) {
        // The scan ends here: the rest of the level is not waited for.
        abandon();
        throw;
    }
}

LevelScan::Appended LevelScan::appendUpTo(std::size_t budget) {
    Level& level = *current_;
    // Cleared before the look at the next slot: a listing that ends after the look wakes the
    // caller again.
    level.wakePending = false;
    while (nextSlot_ < level.slots.size()) {
        if (budget == 0) {
            return Appended::Budget;
        }
        Slot& slot = level.slots[nextSlot_];
        if (pool_ != nullptr && slot.stage == Slot::Stage::Begin && !slot.ready) {
            return Appended::Waiting;
        }
        if (!appendSlot(slot, budget)) {
            return Appended::Budget;
        }
        slot.append.reset();
        retire(slot);
        ++nextSlot_;
    }
    freeRetired();
    listingsOut_ = false;
    return Appended::Level;
}

void LevelScan::retire(Slot& slot) {
    if (pool_ == nullptr) {
        slot.listed.reset();
        slot.request = {};
        return;
    }
    // What is left of the listing was made on a listing thread and is freed on one, in
    // batches: freeing it here would wait for the listing threads' allocator locks.
    retired_.push_back({std::move(slot.listed), std::move(slot.request)});
    if (retired_.size() == RetiredBatch) {
        freeRetired();
    }
}

void LevelScan::freeRetired() {
    if (!retired_.empty()) {
        pool_->post([batch = std::make_shared<std::vector<Retired>>(std::move(retired_))] {});
        retired_.clear();
    }
}

bool LevelScan::appendSlot(Slot& slot, std::size_t& budget) {
    std::vector<std::int32_t>& counts = state_.Run.ChildCountList;
    if (!slot.real) {
        counts.push_back(0);
        --budget;
        return true;
    }
    FolderTable& folders = state_.Result.FolderTable;
    const std::size_t r = slot.request.record;
    if (slot.stage == Slot::Stage::Begin) {
        folders.setFirstFile(r, state_.Result.FileTable.recordCount());
        if (pool_ == nullptr) {
            slot.listed = std::make_unique<ListedFolder>(*current_->listFolder(nextSlot_));
        }
        if (slot.failure) {
            // Taken, so that the failure ends on this thread, not with the level on the pool.
            std::rethrow_exception(std::exchange(slot.failure, nullptr));
        }
        slot.firstRecord = folders.recordCount();
        slot.firstId = FolderTotal;
        slot.append.emplace(*slot.listed, FolderTotal, r);
        slot.stage = Slot::Stage::Records;
    }
    if (slot.stage == Slot::Stage::Records) {
        if (!slot.append->appendSome(state_, budget)) {
            return false;
        }
        const ListingCounters& counted = state_.Run.ListingCounters;
        const ListedFolder& listed = *slot.listed;
        // The folder's own blocks count as du counts them, where sizes are sizes on disk; a
        // mount point is not the drive's.
        long double ownBytes = 0;
        if (!slot.request.location.empty()) {
            ownBytes = static_cast<long double>(std::max<std::int64_t>(listed.ownAllocated, 0));
            state_.Result.Gaps.folderBytes += ownBytes;
            state_.Result.Gaps.folderBytesKnown =
                state_.Result.Gaps.folderBytesKnown && listed.ownAllocated >= 0;
        }
        const long double bytes = counted.ListedBytes + (current_->sizesOnDisk() ? ownBytes : 0);
        folders.setCounts(r, {counted.ListedFiles, counted.ListedFolders, bytes});
        ++listedFolders_;
        foundCounts_.folders += counted.ListedFolders;
        foundCounts_.files += counted.ListedFiles;
        foundCounts_.bytes += counted.ListedBytes;
        foundCounts_.blocks += listed.blocks.blocks + ownBytes;
        state_.Result.Gaps.longerFiles += listed.blocks.longerFiles;
        state_.Result.Gaps.beyondBlocks += listed.blocks.beyondBlocks;
        folders.setEndFile(r, state_.Result.FileTable.recordCount());
        const std::int32_t n = counted.ListedFolders;
        counts.push_back(n);
        if (slot.listed->outcome.fault != ListingFault::None) {
            state_.Result.UnreadableFolders.push_back({r, slot.listed->outcome});
            tree_.MarkUnreadable(r, slot.listed->outcome);
        }
        state_.Result.Gaps.dotFoldersSkipped += slot.listed->dotFoldersSkipped;
        ListingFacts& facts = state_.Result.FolderListings[r];
        facts.listed = true;
        facts.dotFoldersSkipped = listed.dotFoldersSkipped;
        facts.ownAllocated = listed.ownAllocated;
        facts.blocks = listed.blocks;
        facts.namesLeftOut = listed.namesLeftOut;
        // What the next level lists; the last level lists nothing more.
        const bool lastLevel = !choices_.allLevels && level_ >= LastScanLevel;
        std::size_t k = slot.firstRecord;
        for (FoundFolder& f : slot.listed->folders) {
            if (f.excluded) {
                ++state_.Result.Gaps.excludedFolders;
            } else if (f.location.empty()) {
                ++state_.Result.Gaps.mountPointsNotCrossed;
            }
            if (!lastLevel) {
                found_.push_back({k++,
                                  slot.firstId + f.returnIndex,
                                  {},
                                  std::move(f.location),
                                  f.identity,
                                  f.allocated,
                                  slot.request.identity,
                                  f.excluded});
            }
        }
        slot.stage = Slot::Stage::Nodes;
        // The flag is 1 within a level: a stop pressed meanwhile takes effect after it.
        if (n > 0 && continueAtStart_) {
            foundSubfolder_ = true;
            FolderTotal += n;
            slot.nodesLeft = n;
        }
    }
    for (; slot.nodesLeft > 0 && budget > 0; --slot.nodesLeft, --budget) {
        const std::size_t k = nextRecord_++;
        std::size_t entry = 0;
        storeNodeIndex(k, entry);
        tree_.AddChildNode(r, folders.folderName(k), entry);
        if (state_.Result.FolderListings[k].excluded) {
            tree_.MarkExcluded(k);
        }
    }
    return slot.nodesLeft == 0;
}

void LevelScan::endLevel() {
    state_.Result.LastLevel = level_;
}

bool LevelScan::nextLevel() {
    const bool limited =
        !choices_.allLevels && (FolderTotal >= FolderLimit || level_ >= LastScanLevel);
    if (abandoned_ || state_.Run.ContinueFlag != 1 || !foundSubfolder_ || limited) {
        // The folders the last level found are recorded but not listed.
        endGaps(level_ + 1);
        return false;
    }
    previousBegin_ = levelBegin_;
    previousEnd_ = state_.Run.ChildCountList.size();
    ++level_;
    return true;
}

std::chrono::steady_clock::duration LevelScan::sinceListingEnded() const {
    if (!current_) {
        return {};
    }
    return std::chrono::steady_clock::now().time_since_epoch() -
           std::chrono::steady_clock::duration(current_->lastEnded.load());
}

void LevelScan::abandon() {
    abandoned_ = true;
    if (jobs_) {
        jobs_->abandon();
    }
    // Some folders of this level may not be listed.
    endGaps(level_);
}

void LevelScan::endGaps(std::int32_t depthNotListed) {
    ScanGaps& gaps = state_.Result.Gaps;
    // Every record but the root is a folder found; those not listed hold nothing of their own.
    gaps.foldersNotListed =
        static_cast<std::int64_t>(state_.Result.FolderTable.recordCount()) - listedFolders_;
    gaps.stopped = abandoned_ || state_.Run.ContinueFlag != 1;
    gaps.firstDepthNotListed = depthNotListed;
    gaps.blocksReported = foundCounts_.blocks > 0;
}

void TreeMake(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
              ScanObserver& observer, unsigned threads) {
    std::optional<ListingPool> pool;
    if (threads > 1) {
        pool.emplace(threads);
    }
    TreeMake(state, fileSystem, root, tree, observer, pool ? &*pool : nullptr);
}

void TreeMake(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
              ScanObserver& observer, ListingPool* pool, std::shared_ptr<const KeptScan> kept) {
    // Shared with the listings, which end by waking this thread, also those of a failed scan
    // that end after it.
    struct Wake {
        std::mutex mutex;
        std::condition_variable signal;
        bool woken = false;
    };
    const auto wake = std::make_shared<Wake>();
    LevelScan scan(state, fileSystem, root, tree, pool);
    scan.useKept(std::move(kept));
    scan.start();
    do {
        scan.listLevel([wake] {
            const std::lock_guard lock(wake->mutex);
            wake->woken = true;
            wake->signal.notify_one();
        });
        for (;;) {
            const LevelScan::Appended appended =
                scan.appendSome(std::numeric_limits<std::size_t>::max());
            if (appended == LevelScan::Appended::Level) {
                break;
            }
            if (appended == LevelScan::Appended::Waiting) {
                std::unique_lock lock(wake->mutex);
                wake->signal.wait(lock, [&] { return wake->woken; });
                wake->woken = false;
            }
        }
        scan.endLevel();
        observer.LevelEnded(scan.level());
    } while (scan.nextLevel());
}

}  // namespace qelm
