/*
 * Answers folder listings from a saved scan instead of from a disk. openFolder turns a place into
 * an entry index, by identity or, for the root, by location, and hands it to a SavedFolder. That
 * collects the indexes of the folder's children when it is made and builds a listed entry from the
 * saved one when asked. The scan is only read, so listings can share it.
 */
#include "scanfile/SavedScanFileSystem.h"

#include <utility>
#include <vector>

#include "platform/CivilTime.h"

namespace qelm {

namespace {

class SavedFolder : public OpenFolder {
  public:
    SavedFolder(const SavedScan& scan, const ZoneRules& zone, std::uint32_t folder,
                std::string_view location)
        : scan_(scan), zone_(zone), prefix_(location) {
        // The root "/" already ends in a slash: its child "a" becomes "/a", while under "/home" it
        // becomes "/home/a".
        if (prefix_.empty() || prefix_.back() != '/') {
            prefix_ += '/';
        }
        // A place the scan does not hold gives an empty listing with ENOENT, as a folder that is
        // gone would.
        if (folder == SavedEntry::None) {
            outcome_ = {ListingFault::CannotOpen, ENOENT};
            return;
        }
        const SavedEntry& entry = scan.entries[folder];
        outcome_ = {entry.fault, entry.error};
        allocated_ = entry.diskSize;
        namesLeftOut_ = entry.namesExcluded;
        // The sibling chain can only be walked in order; the vector gives entry() its access by
        // index.
        for (std::uint32_t child = entry.firstChild; child != SavedEntry::None;
             child = scan.entries[child].nextSibling) {
            children_.push_back(child);
        }
    }

    std::size_t entryCount() const override { return children_.size(); }

    std::optional<FolderEntry> entry(std::size_t index,
                                     std::string& locationBuffer) const override {
        const SavedEntry& saved = scan_.entries[children_.at(index)];
        FolderEntry entry;
        entry.name = scan_.nameOf(saved);
        entry.attributes = saved.attributes;
        entry.lastWrite = saved.hasMtime ? zone_.localTimeOf(saved.mtime) : EarliestDosTime;
        entry.identity = saved.identity;
        entry.allocated = saved.diskSize;
        if (saved.folder) {
            // A folder left out by a pattern is this file system's own, one on another is not.
            if (saved.excluded == Excluded::None || saved.excluded == Excluded::Pattern) {
                locationBuffer.assign(prefix_).append(entry.name);
                entry.location = locationBuffer;
            }
            entry.excluded = saved.excluded == Excluded::Pattern;
            return entry;
        }
        entry.size = saved.apparentSize;
        entry.links = saved.links;
        return entry;
    }

    ListingOutcome outcome() const override { return outcome_; }

    std::int64_t allocated() const override { return allocated_; }

    bool namesLeftOut() const override { return namesLeftOut_; }

  private:
    // Not owned: a listing must not outlive the scan and the zone it was opened on.
    const SavedScan& scan_;
    const ZoneRules& zone_;
    std::string prefix_;
    std::vector<std::uint32_t> children_;
    ListingOutcome outcome_;
    std::int64_t allocated_ = -1;
    bool namesLeftOut_ = false;
};

}  // namespace

SavedScanFileSystem::SavedScanFileSystem(std::shared_ptr<const SavedScan> scan,
                                         std::shared_ptr<const ZoneRules> zone)
    : scan_(std::move(scan)), zone_(std::move(zone)), root_(scan_->facts.origin.root) {}

std::unique_ptr<OpenFolder> SavedScanFileSystem::openFolder(const FolderPlace& place) {
    // A place without a known identity can only be the root, entry 0, and only when its path is
    // the saved one.
    const std::uint32_t folder = place.identity.known()    ? scan_->folderOf(place.identity)
                                 : place.location == root_ ? 0
                                                           : SavedEntry::None;
    return std::make_unique<SavedFolder>(*scan_, *zone_, folder, place.location);
}

}  // namespace qelm
