#pragma once

// A gate that threads wait at until a test opens it; shared with those threads, which may
// outlive the test's other objects.

#include <condition_variable>
#include <mutex>

namespace qelm::testing {

class Gate {
  public:
    /// Returns once the gate is open.
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    /// Opens the gate for every thread waiting at it and every one to come.
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace qelm::testing
