/*
 * Fills a vector up to its capacity, then overwrites its slots in a circle; one mutex guards slots
 * and index, and shared pointers let a found descriptor outlive its slot.
 */
#include "platform/FolderDescriptorCache.h"

#include <algorithm>
#include <utility>

namespace qelm {

FolderDescriptorCache::FolderDescriptorCache(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)) {
    kept_.reserve(capacity_);
}

void FolderDescriptorCache::keep(const FolderIdentity& folder, Descriptor fd) {
    // Made before the lock: locals are destroyed in reverse order, so a duplicate's descriptor is
    // closed with the mutex free.
    auto held = std::make_shared<const Descriptor>(std::move(fd));
    std::shared_ptr<const Descriptor> evicted;  // closed after the lock is let go
    const std::lock_guard lock(mutex_);
    for (const Kept& k : kept_) {
        if (k.folder == folder) {
            return;
        }
    }
    if (kept_.size() < capacity_) {
        kept_.push_back({folder, std::move(held)});
        return;
    }
    evicted = std::exchange(kept_[next_].fd, std::move(held));
    kept_[next_].folder = folder;
    // With capacity 3, the fourth folder replaces slot 0, the fifth slot 1.
    next_ = (next_ + 1) % capacity_;
}

std::shared_ptr<const Descriptor> FolderDescriptorCache::find(const FolderIdentity& folder) const {
    const std::lock_guard lock(mutex_);
    for (const Kept& k : kept_) {
        if (k.folder == folder) {
            return k.fd;
        }
    }
    return nullptr;
}

std::size_t FolderDescriptorCache::size() const {
    const std::lock_guard lock(mutex_);
    return kept_.size();
}

}  // namespace qelm
