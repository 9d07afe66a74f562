#pragma once

// Folders whose listings hold, as folders on a drive that stopped answering hold them, until
// the test lets them go. Called where a file system opens a folder (MemoryFileSystem::onOpen,
// HookedFileSystem::beforeOpen), on the listing threads; keep it in a shared_ptr that the hook
// holds, since a listing given up may outlast the test's scan.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "Signal.h"

namespace qelm::testing {

class HeldFolders {
  public:
    explicit HeldFolders(std::set<std::string, std::less<>> locations)
        : locations_(std::move(locations)) {}

    /// Holds the listing of `location` when it is one of the folders, until release(); a test
    /// that never releases lets it go after twice its patience.
    void operator()(std::string_view location) {
        if (!locations_.contains(location)) {
            return;
        }
        std::unique_lock lock(mutex_);
        ++holding_;
        changed_.notify_all();
        changed_.wait_for(lock, 2 * Patience, [this] { return released_; });
        --holding_;
        ++returned_;
        changed_.notify_all();
    }

    /// Waits until `count` listings are held at once; whether they were within the patience.
    bool waitHeld(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, Patience, [&] { return holding_ >= count; });
    }

    /// The listings held now.
    int holding() const {
        const std::lock_guard lock(mutex_);
        return holding_;
    }

    /// Lets the listings held go, and those that come later pass.
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    /// Waits until `count` held listings have returned; whether they did within the patience.
    bool waitReturned(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, Patience, [&] { return returned_ >= count; });
    }

  private:
    const std::set<std::string, std::less<>> locations_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int holding_ = 0;
    int returned_ = 0;
    bool released_ = false;
};

}  // namespace qelm::testing
