#include "engine/TreeScan.h"

#include <limits>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

// A folder with more entries than this has their details read by several threads at once.
constexpr std::size_t EntriesPerPart = 4096;

}  // namespace

/// One slot of a level: a folder to list, or a placeholder that lists nothing.
struct LevelScan::Slot {
    enum class Stage { Begin, Records, Nodes };

    std::ptrdiff_t record = -1;  // -1 for a placeholder

    std::optional<ListedFolder> listed;
    std::exception_ptr failure;

    Stage stage = Stage::Begin;
    std::optional<ListingAppend> append;
    std::int32_t nodesLeft = 0;
};

/// A large folder whose entries are read in parts on several threads.
struct LevelScan::SplitListing {
    std::unique_ptr<OpenFolder> folder;
    ListingRequest request;
    std::vector<ListingPart> parts;
    std::vector<std::exception_ptr> failures;
    std::atomic<std::size_t> partsLeft = 0;
};

LevelScan::LevelScan(ScanState& state, FileSystem& fileSystem, const ScanRoot& root,
                     FolderTreeSink& tree, ListingPool* pool)
    : state_(state),
      fileSystem_(fileSystem),
      driveText_(root.driveText),
      rootLocation_(root.location),
      tree_(tree),
      pool_(pool) {}

LevelScan::~LevelScan() {
    std::unique_lock lock(runningMutex_);
    runningDone_.wait(lock, [this] { return running_ == 0; });
}

void LevelScan::start() {
    drive_ = fileSystem_.openDrive(rootLocation_);
    tree_.RemoveAllNodes();
    tree_.AddRootNode(driveText_, 0);
    state_.FolderTable.clear();
    state_.FileTable.clear();
    state_.UnreadableFolders.clear();
    state_.NodeIndexCursor = 0;
    std::size_t rootEntry = 0;
    storeNodeIndex(0, rootEntry);
    state_.FolderTable.appendRecord(
        {"A", "A", "0", driveText_, "0", "0", "0", "0", "0", "0", driveText_}, rootLocation_);
    level_ = 0;
    nextToList_ = 0;
    nextRecord_ = 1;
    FolderTotal = 0;
    previousBegin_ = previousEnd_ = 0;
}

void LevelScan::storeNodeIndex(std::size_t record, std::size_t& entry) {
    // The store grows when a level finds more folders than it has room for.
    if (state_.NodeIndexCursor == state_.NodeIndexStore.size()) {
        state_.NodeIndexStore.push_back(0);
    }
    entry = state_.NodeIndexCursor++;
    state_.NodeIndexStore[entry] = static_cast<std::int32_t>(record);
}

ListingRequest LevelScan::requestOf(const Slot& slot) const {
    // The listing threads read the tables only while a level is listed, when nothing writes
    // them, and these texts keep their bytes while the level is appended.
    const FolderTable& folders = state_.FolderTable;
    const auto r = static_cast<std::size_t>(slot.record);
    return {
        level_,
        level_ == 0 ? std::string_view("0") : folders.field(r, FolderField::FolderId),
        level_ == 0 ? std::string_view(state_.CurrentDrive) : folders.field(r, FolderField::Path),
        {rootLocation_, folders.location(r), folders.identity(r)}};
}

void LevelScan::listLevel(std::function<void()> listed) {
    foundSubfolder_ = false;
    continueAtStart_ = state_.ContinueFlag == 1;
    slots_.clear();
    nextSlot_ = 0;
    const std::size_t firstToList = nextToList_;
    // The real slots of a level are the records the level before found, in record order.
    const auto addReal = [&] {
        Slot& slot = slots_.emplace_back();
        const std::size_t r = nextToList_++;
        slot.record = static_cast<std::ptrdiff_t>(r);
    };
    if (level_ == 0) {
        addReal();
    } else {
        const std::vector<std::int32_t>& counts = state_.ChildCountList;
        for (std::size_t e = previousBegin_; e < previousEnd_; ++e) {
            if (counts[e] == 0) {
                slots_.emplace_back();  // a placeholder lists nothing
            }
            for (std::int32_t s = 0; s < counts[e]; ++s) {
                addReal();
            }
        }
    }
    levelBegin_ = state_.ChildCountList.size();

    if (pool_ == nullptr) {
        listed();
        return;
    }
    listed_ = std::move(listed);
    const std::size_t real = nextToList_ - firstToList;
    slotsToList_ = real;
    {
        const std::lock_guard lock(runningMutex_);
        running_ += real;
    }
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        if (slots_[s].record >= 0) {
            pool_->post([this, s] { listSlot(s); });
        }
    }
}

void LevelScan::listSlot(std::size_t s) {
    try {
        if (std::optional<ListedFolder> listed = listFolderOf(s)) {
            finishSlot(s, std::move(listed), nullptr);
        }
    } catch (...) {
        finishSlot(s, std::nullopt, std::current_exception());
    }
}

std::optional<ListedFolder> LevelScan::listFolderOf(std::size_t s) {
    const ListingRequest request = requestOf(slots_[s]);
    if (request.place.location.empty()) {
        return JoinParts(request, {}, {});  // a mount point: not listed
    }
    std::unique_ptr<OpenFolder> folder = drive_->openFolder(request.place);
    if (pool_ != nullptr && pool_->threads() > 1 && folder->entryCount() > EntriesPerPart) {
        listInParts(s, request, std::move(folder));
        return std::nullopt;
    }
    return ListFolder(*folder, request);
}

void LevelScan::listInParts(std::size_t s, const ListingRequest& request,
                            std::unique_ptr<OpenFolder> folder) {
    auto split = std::make_shared<SplitListing>();
    const std::size_t entries = folder->entryCount();
    const std::size_t count = (entries + EntriesPerPart - 1) / EntriesPerPart;
    split->folder = std::move(folder);
    split->request = request;
    split->parts.resize(count);
    split->failures.resize(count);
    split->partsLeft = count;
    // Each part is a job of its own; the one that ends last joins them.
    const auto readPart = [this, s, split, entries](std::size_t p) {
        try {
            split->parts[p] = ReadEntries(*split->folder, split->request, p * EntriesPerPart,
                                          std::min(entries, (p + 1) * EntriesPerPart));
        } catch (...) {
            split->failures[p] = std::current_exception();
        }
        if (--split->partsLeft > 0) {
            jobEnded();
            return;
        }
        for (const std::exception_ptr& failure : split->failures) {
            if (failure) {
                finishSlot(s, std::nullopt, failure);
                return;
            }
        }
        try {
            finishSlot(s,
                       JoinParts(split->request, std::move(split->parts), split->folder->outcome()),
                       nullptr);
        } catch (...) {
            finishSlot(s, std::nullopt, std::current_exception());
        }
    };
    {
        const std::lock_guard lock(runningMutex_);
        running_ += count - 1;
    }
    for (std::size_t p = 1; p < count; ++p) {
        pool_->postUrgent([readPart, p] { readPart(p); });
    }
    readPart(0);
}

void LevelScan::finishSlot(std::size_t s, std::optional<ListedFolder> listed,
                           std::exception_ptr failure) {
    slots_[s].listed = std::move(listed);
    slots_[s].failure = std::move(failure);
    if (--slotsToList_ == 0) {
        listed_();
    }
    jobEnded();
}

void LevelScan::jobEnded() {
    const std::lock_guard lock(runningMutex_);
    --running_;
    runningDone_.notify_all();
}

bool LevelScan::appendSome(std::size_t budget) {
    while (nextSlot_ < slots_.size()) {
        if (budget == 0) {
            return false;
        }
        Slot& slot = slots_[nextSlot_];
        if (!appendSlot(nextSlot_, budget)) {
            return false;
        }
        slot.append.reset();
        slot.listed.reset();
        ++nextSlot_;
    }
    return true;
}

bool LevelScan::appendSlot(std::size_t s, std::size_t& budget) {
    Slot& slot = slots_[s];
    std::vector<std::int32_t>& counts = state_.ChildCountList;
    if (slot.record < 0) {
        counts.push_back(0);
        --budget;
        return true;
    }
    FolderTable& folders = state_.FolderTable;
    const auto r = static_cast<std::size_t>(slot.record);
    if (slot.stage == Slot::Stage::Begin) {
        folders.setField(r, FolderField::FirstFile, IntToStr(state_.FileTable.entryCount()));
        if (pool_ == nullptr) {
            slot.listed = listFolderOf(s);
        }
        if (slot.failure) {
            std::rethrow_exception(slot.failure);
        }
        slot.append.emplace(*slot.listed, FolderTotal);
        slot.stage = Slot::Stage::Records;
    }
    if (slot.stage == Slot::Stage::Records) {
        if (!slot.append->appendSome(state_, budget)) {
            return false;
        }
        const ListingCounters& counted = state_.ListingCounters;
        folders.setField(r, FolderField::FileCount, IntToStr(counted.ListedFiles));
        folders.setField(r, FolderField::ByteCount, FloatToStr(counted.ListedBytes));
        folders.setField(r, FolderField::FolderCount, IntToStr(counted.ListedFolders));
        folders.setField(r, FolderField::EndFile, IntToStr(state_.FileTable.entryCount()));
        const std::int32_t n = counted.ListedFolders;
        counts.push_back(n);
        if (slot.listed->outcome.fault != ListingFault::None) {
            state_.UnreadableFolders.push_back({r, slot.listed->outcome});
            tree_.MarkUnreadable(r, slot.listed->outcome);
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
        tree_.AddChildNode(r, folders.field(k, FolderField::FolderName), entry);
    }
    return slot.nodesLeft == 0;
}

void LevelScan::endLevel() {
    state_.LastLevel = level_;
}

bool LevelScan::nextLevel() {
    if (state_.ContinueFlag != 1 || !foundSubfolder_ || FolderTotal >= FolderLimit ||
        level_ >= LastScanLevel) {
        return false;
    }
    previousBegin_ = levelBegin_;
    previousEnd_ = state_.ChildCountList.size();
    ++level_;
    return true;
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
              ScanObserver& observer, ListingPool* pool) {
    LevelScan scan(state, fileSystem, root, tree, pool);
    scan.start();
    std::mutex mutex;
    std::condition_variable listedSignal;
    do {
        bool listed = false;
        scan.listLevel([&] {
            const std::lock_guard lock(mutex);
            listed = true;
            listedSignal.notify_one();
        });
        {
            std::unique_lock lock(mutex);
            listedSignal.wait(lock, [&] { return listed; });
        }
        while (!scan.appendSome(std::numeric_limits<std::size_t>::max())) {
        }
        scan.endLevel();
        observer.LevelEnded(scan.level());
    } while (scan.nextLevel());
}

}  // namespace qelm
