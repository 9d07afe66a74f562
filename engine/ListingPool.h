#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qelm {

/// The threads that list folders, and the jobs waiting for them. Jobs run in the order they
/// were posted, urgent ones before the others.
class ListingPool {
  public:
    /// The threads a scan uses unless told otherwise: the machine's hardware threads, at most 16.
    static unsigned DefaultThreads();

    /// Starts `threads` threads (at least one).
    explicit ListingPool(unsigned threads = DefaultThreads());

    /// Lets the jobs already posted run to their end, then ends the threads.
    ~ListingPool();

    ListingPool(const ListingPool&) = delete;
    ListingPool& operator=(const ListingPool&) = delete;

    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

    /// Runs `job` on one of the threads; a job must not let an exception out.
    void post(std::function<void()> job);

    /// As post, before every job that is not urgent: for the parts of a job that others wait for.
    void postUrgent(std::function<void()> job);

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace qelm
