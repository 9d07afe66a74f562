/*
 * Serves folder listings from maps in memory. Entries and faults are set up first; openFolder then
 * picks the folder's entry list, applies a set fault, and refuses the folder when the identity or
 * stamp that the caller brings no longer fits. The object it returns reads straight from the file
 * system's own maps, so the file system must outlive it and stay unchanged meanwhile. During
 * listing only the opening counts and the given parents are written, under a lock.
 */
#include "testsupport/MemoryFileSystem.h"

#include <utility>

namespace qelm {

namespace {

class MemoryOpenFolder : public OpenFolder {
  public:
    using StampOf = std::function<FolderStamp(std::string_view location)>;

    MemoryOpenFolder(const std::vector<MemoryFileSystem::Entry>* entries, std::size_t count,
                     std::map<std::string, FolderIdentity, std::less<>> const& identities,
                     StampOf stampOf, ListingOutcome outcome, bool noBlocks, std::int64_t allocated)
        : entries_(entries),
          count_(count),
          identities_(identities),
          stampOf_(std::move(stampOf)),
          outcome_(outcome),
          noBlocks_(noBlocks),
          allocated_(allocated) {}

    std::size_t entryCount() const override { return count_; }

    std::optional<FolderEntry> entry(std::size_t index, std::string&) const override {
        const MemoryFileSystem::Entry& e = entries_->at(index);
        if (e.detailsError != 0) {
            // The error is kept so that outcome() can take it into account later, which is why
            // entryFaults_ is mutable.
            entryFaults_.note(e.detailsError);
            return std::nullopt;
        }
        FolderEntry entry{e.name, e.attributes, e.size, e.lastWrite, e.location, {}};
        if (const auto it = identities_.find(e.location); it != identities_.end()) {
            entry.identity = it->second;
            // Taken when the entry is read, not when the folder was opened; a folder remade after
            // this no longer fits the stamp.
            entry.stamp = stampOf_(e.location);
        } else if ((e.attributes & Attribute::Directory) == 0) {
            // Files have identities of their own, apart from the folders' device.
            entry.identity = e.fileId.known() ? e.fileId : FolderIdentity{7, index + 1};
        }
        // Rounds up to whole blocks: 0 bytes take 0, 1 byte takes 4096 and 4097 take 8192. A set
        // value wins over this, even 0, and noBlocks_ wins over both.
        constexpr std::int64_t Block = 4096;
        entry.allocated = noBlocks_          ? 0
                          : e.allocated >= 0 ? e.allocated
                                             : (e.size + Block - 1) / Block * Block;
        entry.links = e.links;
        return entry;
    }

    ListingOutcome outcome() const override { return entryFaults_.outcome(outcome_); }

    std::int64_t allocated() const override { return noBlocks_ ? 0 : allocated_; }

  private:
    const std::vector<MemoryFileSystem::Entry>* entries_;
    // Less than entries_->size() where a fault cuts the reading short.
    std::size_t count_;
    const std::map<std::string, FolderIdentity, std::less<>>& identities_;
    StampOf stampOf_;
    ListingOutcome outcome_;
    bool noBlocks_;
    std::int64_t allocated_;
    mutable EntryFaults entryFaults_;
};

}  // namespace

// Inode numbers count up from 1 in the order of first asking. Nothing is removed from identities_,
// so size() + 1 is not yet taken.
FolderIdentity MemoryFileSystem::identityOf(const std::string& location) {
    const auto it = identities_.find(location);
    if (it != identities_.end()) {
        return it->second;
    }
    const FolderIdentity identity{1, identities_.size() + 1};
    identities_.emplace(location, identity);
    return identity;
}

// A parent of / gives /WINDOWS and not //WINDOWS. The new folder has no list of its own until
// something is added to it; openFolder shows it as empty till then.
std::string MemoryFileSystem::addFolder(std::string_view parent, std::string_view name,
                                        std::uint32_t attributes, LocalTime lastWrite) {
    std::string location(parent);
    if (location.empty() || location.back() != '/') {
        location += '/';
    }
    location += name;
    addEntry(parent,
             Entry{std::string(name), attributes | Attribute::Directory, 0, lastWrite, location});
    return location;
}

void MemoryFileSystem::addFile(std::string_view parent, std::string_view name, std::int64_t size,
                               std::uint32_t attributes, LocalTime lastWrite) {
    addEntry(parent, Entry{std::string(name), attributes, size, lastWrite, {}});
}

// The parent need not have been added. A folder's identity is given out here, so that later
// listing from several threads only reads identities_.
void MemoryFileSystem::addEntry(std::string_view parent, Entry entry) {
    auto it = folders_.find(parent);
    if (it == folders_.end()) {
        it = folders_.emplace(std::string(parent), std::vector<Entry>{}).first;
    }
    if ((entry.attributes & Attribute::Directory) != 0 && !entry.location.empty()) {
        identityOf(entry.location);
    }
    it->second.push_back(std::move(entry));
}

void MemoryFileSystem::setFault(std::string_view location, ListingOutcome outcome,
                                std::size_t entriesRead) {
    faults_.insert_or_assign(std::string(location), Fault{outcome, entriesRead});
}

void MemoryFileSystem::setFolderAllocated(std::string_view location, std::int64_t bytes) {
    folderAllocated_.insert_or_assign(std::string(location), bytes);
}

// Marks each entry of that name; an error of 0 makes it readable again. at() throws for a parent
// that was never given an entry.
void MemoryFileSystem::setEntryFault(std::string_view parent, std::string_view name, int error) {
    for (Entry& entry : folders_.at(std::string(parent))) {
        if (entry.name == name) {
            entry.detailsError = error;
        }
    }
}

// A folder with inode 3 has the stamp 3000; the gaps of 1000 leave room for remakes to count up
// before they meet the next folder's.
FolderStamp MemoryFileSystem::stampOf(std::string_view location) const {
    if (const auto remade = remade_.find(location); remade != remade_.end()) {
        return remade->second;
    }
    const auto identity = identities_.find(location);
    return identity == identities_.end()
               ? FolderStamp{}
               : FolderStamp{FolderStamp::Kind::Birth,
                             static_cast<std::int64_t>(identity->second.inode) * 1000};
}

// Starts from the present stamp, so remaking twice goes from 3000 to 3001 to 3002.
void MemoryFileSystem::remakeFolder(std::string_view location) {
    FolderStamp stamp = stampOf(location);
    stamp.kind = FolderStamp::Kind::Birth;
    ++stamp.nanoseconds;
    remade_.insert_or_assign(std::string(location), stamp);
}

// identityOf gives out device 1, so device 2 makes the identity differ under the same inode
// number. identities_ stays as it was, and the parent's listing goes on giving the old one.
void MemoryFileSystem::replaceFolder(std::string_view location) {
    replaced_.insert_or_assign(std::string(location),
                               FolderIdentity{2, identityOf(std::string(location)).inode});
}

std::unique_ptr<OpenFolder> MemoryFileSystem::openFolder(const FolderPlace& place) {
    {
        // Released before onOpen runs: a test may hold one listing there while others go on, and
        // the callback may ask timesListed, which takes the same mutex.
        const std::lock_guard lock(listedLock_.mutex);
        ++listed_[std::string(place.location)];
        parentsGiven_[std::string(place.location)] = place.parent;
    }
    if (onOpen) {
        onOpen(place.location);
    }
    // Static, since the returned folder keeps a pointer to it.
    static const std::vector<Entry> none;
    const auto folder = folders_.find(place.location);
    const std::vector<Entry>* entries = folder == folders_.end() ? &none : &folder->second;
    ListingOutcome outcome;
    std::size_t count = entries->size();
    if (const auto fault = faults_.find(place.location); fault != faults_.end()) {
        outcome = fault->second.outcome;
        count = std::min(count, fault->second.entriesRead);
    }
    // Applies only to a caller that brings an identity; opening by location alone still reads the
    // entries. It comes after the fault and overrides it.
    if (const auto replaced = replaced_.find(place.location); replaced != replaced_.end() &&
                                                              place.identity.known() &&
                                                              replaced->second != place.identity) {
        outcome = {ListingFault::Replaced, 0};
        count = 0;
    }
    if (place.stamp.known() && place.stamp != stampOf(place.location)) {
        outcome = {ListingFault::Replaced, 0};
        count = 0;
    }
    const auto allocated = folderAllocated_.find(place.location);
    return std::make_unique<MemoryOpenFolder>(
        entries, count, identities_,
        [this](std::string_view location) { return stampOf(location); }, outcome, noBlocks_,
        allocated == folderAllocated_.end() ? -1 : allocated->second);
}

std::optional<FolderIdentity> MemoryFileSystem::parentGiven(std::string_view location) const {
    const std::lock_guard lock(listedLock_.mutex);
    const auto it = parentsGiven_.find(location);
    return it == parentsGiven_.end() ? std::nullopt : it->second;
}

FolderIdentity MemoryFileSystem::identityAt(std::string_view location) const {
    const auto it = identities_.find(location);
    return it == identities_.end() ? FolderIdentity{} : it->second;
}

int MemoryFileSystem::timesListed(std::string_view location) const {
    const std::lock_guard lock(listedLock_.mutex);
    const auto it = listed_.find(location);
    return it == listed_.end() ? 0 : it->second;
}

}  // namespace qelm
