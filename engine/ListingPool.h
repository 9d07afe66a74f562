#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qelm {

/// The threads that list folders, and the jobs waiting for them. Jobs begin in the order they
/// were posted, but an urgent one before every job waiting, urgent ones included.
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

    /// As post, before every job waiting: for the parts of a job that others wait for.
    void postUrgent(std::function<void()> job);

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

/// Runs `work(begin, end)` for every piece [begin, end) of [0, count), pieces of `pieceSize`
/// items (the last may be shorter; a size of 0 counts as 1), and returns once every piece is
/// done. The calling thread takes pieces too, and jobs posted to `pool` take the rest; it
/// never waits for a job that has not begun, so it may be called from a job of the same pool,
/// with a pool of one thread, and with no pool at all (then the caller does every piece, in
/// order). Pieces run in no fixed order and at the same time, so each must touch only what is
/// its own. When pieces raise, the failure of the first of them in piece order is raised here;
/// pieces after it that have not begun are skipped.
void ParallelFor(ListingPool* pool, std::size_t count, std::size_t pieceSize,
                 const std::function<void(std::size_t begin, std::size_t end)>& work);

/// The number of threads that ParallelFor can keep busy on `pool`: its threads, or 1 without one.
unsigned ParallelThreads(const ListingPool* pool);

}  // namespace qelm
