#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Descriptor.h"
#include "platform/FileSystem.h"

namespace qelm {

/// The descriptors of the last few folders a scan opened that hold subfolders, by their
/// identity, so that a subfolder is opened in its parent by its name alone instead of by its
/// path from the drive's root, which the system walks name by name on every open. Bounded: the
/// descriptor limit rules out keeping a whole level open, and breadth first the folders opened
/// last are the parents of the next ones. Safe to use from several threads at once.
class FolderDescriptorCache {
  public:
    /// Holds at most `capacity` descriptors (at least one).
    explicit FolderDescriptorCache(std::size_t capacity);

    /// Keeps `fd`, the folder `folder`, in place of the one kept longest when full (which is
    /// closed once nobody uses it any more). A folder kept already keeps its first descriptor.
    void keep(const FolderIdentity& folder, Descriptor fd);

    /// The descriptor kept of `folder`; none when it is not kept. It stays open for as long as
    /// the pointer lives, evicted or not.
    std::shared_ptr<const Descriptor> find(const FolderIdentity& folder) const;

    /// How many descriptors are kept.
    std::size_t size() const;

  private:
    struct Kept {
        FolderIdentity folder;
        std::shared_ptr<const Descriptor> fd;
    };

    mutable std::mutex mutex_;
    std::vector<Kept> kept_;  // a ring: the next one goes to `next_` once full
    std::size_t capacity_;
    std::size_t next_ = 0;
};

}  // namespace qelm
