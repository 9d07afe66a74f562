#pragma once

// A flag that one thread raises and others wait for, for the tests that hold a thread at a
// chosen moment.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qelm::testing {

// Long enough for any run on a loaded machine; what waits for something that cannot come
// never gets there.
inline constexpr auto Patience = std::chrono::seconds(60);

class Signal {
  public:
    /// Raises the flag and wakes every thread that waits for it. The waking is done under the
    /// lock, because a waiter may end the signal's life as soon as it sees the flag.
    void raise() {
        const std::lock_guard lock(mutex_);
        raised_ = true;
        changed_.notify_all();
    }

    /// Whether the flag was raised within the patience of a test.
    bool wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, Patience, [this] { return raised_; });
    }

    /// Whether the flag is raised now, for a thread that must not block.
    bool raised() const {
        const std::lock_guard lock(mutex_);
        return raised_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

}  // namespace qelm::testing
