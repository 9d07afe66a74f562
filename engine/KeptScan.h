#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/FolderListing.h"
#include "engine/ScanState.h"

namespace qelm {

/// What a scan made again reads from the disk, by the folders' locations: the folders `relist`
/// with everything below them, and the folders `reread`, whose subfolders may still be taken
/// from the scan before.
struct ReadAgain {
    std::vector<std::string> relist;
    std::vector<std::string> reread;
};

/// Whether `location` is `folder` or lies below it.
bool AtOrBelow(std::string_view location, std::string_view folder);

/// Adds to `again` the folder at `location` of the drive whose root is `root`, with everything
/// below it, and its parent, whose entry of it changed with it.
void ReadFolderAgain(ReadAgain& again, std::string_view root, std::string_view location);

/// Adds to `again` the entries of the folder at `location` of the drive whose root is `root`,
/// and its parent's.
void ReadEntriesAgain(ReadAgain& again, std::string_view root, std::string_view location);

/// What to read again where the folders of the records `changed` changed with anything below
/// them and those of the records `touched` changed in their own entries: those folders, and
/// the parents of both, whose entries of them may have changed.
ReadAgain ReadAgainAround(const FolderTable& folders, const std::vector<std::size_t>& changed,
                          const std::vector<std::size_t>& touched);

/// The scan the tables held, kept while the drive is scanned again with the same choices: a
/// folder known not to have changed since is taken from it as its listing found it, every other
/// folder is read from the disk. So a refresh of one folder, or of what a delete or a move to the
/// trash changed, reads only that from the disk and still gives exactly the tables that a scan of
/// the whole drive would. A folder is taken only where the new scan finds it at the same location
/// and as the same folder (device and inode) as the kept scan did, and the kept scan listed it.
class KeptScan {
  public:
    /// Keeps `previous`; what `readAgain` names is read from the disk again.
    KeptScan(std::shared_ptr<const ScanResult> previous, ReadAgain readAgain);

    /// The listing of the folder `request` names as the kept scan found it; none where the folder
    /// is to be read from the disk. Safe on any thread.
    std::optional<ListedFolder> listingOf(const ListingRequest& request) const;

    /// Whether the kept scan's paths begin with `rootListingPath` (the drive, c:), as those of
    /// a scan that lists its root as that do: only then are its folders taken as they were.
    bool listsAs(std::string_view rootListingPath) const;

  private:
    /// The records of the folders of the kept scan, by a hash of their locations, which a
    /// folder's hash continues from its parent's: no location is made whole, however deep.
    using Index = std::unordered_multimap<std::uint64_t, std::uint32_t>;

    const Index& index() const;
    /// The record of the kept folder at `location`; none where the kept scan has none.
    std::optional<std::size_t> recordAt(std::string_view location) const;
    bool readAgain(std::string_view location) const;
    ListedFolder listingOfRecord(std::size_t record, const ListingRequest& request) const;

    std::shared_ptr<const ScanResult> previous_;
    ReadAgain readAgain_;
    // Made by the first listing that asks, on a listing thread.
    mutable std::once_flag indexed_;
    mutable Index index_;
};

}  // namespace qelm
