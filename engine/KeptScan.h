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

/// The scan the tables held, kept while the drive is scanned again with the same choices: a
/// folder known not to have changed since is taken from it as its listing found it, every other
/// folder is read from the disk. So a refresh of one folder, or of what a delete or a move to the
/// trash changed, reads only that from the disk and still gives exactly the tables that a scan of
/// the whole drive would. A folder is taken only where the new scan finds it at the same location
/// and as the same folder (device and inode) as the kept scan did, and the kept scan listed it.
class KeptScan {
  public:
    /// Keeps `previous`. The folders at the locations `reread` are read from the disk again (their
    /// subfolders may still be taken); the folders at and below the locations `relist` all are.
    KeptScan(std::shared_ptr<const ScanResult> previous, std::vector<std::string> relist,
             std::vector<std::string> reread);

    /// Keeps `previous` for a scan that reads again the folders of the records `changed` with
    /// everything below them, the folders of the records `touched`, and the parents of both,
    /// whose entries of them may have changed.
    static std::shared_ptr<const KeptScan> Around(std::shared_ptr<const ScanResult> previous,
                                                  const std::vector<std::size_t>& changed,
                                                  const std::vector<std::size_t>& touched);

    /// The listing of the folder `request` names as the kept scan found it; none where the folder
    /// is to be read from the disk. Safe on any thread.
    std::optional<ListedFolder> listingOf(const ListingRequest& request) const;

  private:
    /// The record of each folder of the kept scan, by its location.
    using Index = std::unordered_map<std::string_view, std::uint32_t>;

    const Index& index() const;
    bool readAgain(std::string_view location) const;
    ListedFolder listingOfRecord(std::size_t record, const ListingRequest& request) const;

    std::shared_ptr<const ScanResult> previous_;
    std::vector<std::string> relist_;
    std::vector<std::string> reread_;
    // Made by the first listing that asks, on a listing thread.
    mutable std::once_flag indexed_;
    mutable Index index_;
};

}  // namespace qelm
