#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace qelm {

/// The threads that list folders, and the jobs waiting for them. Jobs begin in the order they
/// were posted, but an urgent one before every job waiting, urgent ones included.
class ListingPool {
  public:
    /// The threads a scan uses unless told otherwise: the machine's hardware threads, at most 16.
    static unsigned DefaultThreads();

    /// How long the pool's end waits for a job that does not return (a folder on a drive that
    /// no longer answers) before it leaves the job's thread to end with the process.
    static constexpr std::chrono::milliseconds LongestEndingWait{1000};

    /// Starts `threads` threads (at least one). Raises std::system_error when a thread cannot
    /// be started; those already started are ended first.
    explicit ListingPool(unsigned threads = DefaultThreads());

    /// Lets the jobs already posted run to their end and ends the threads, but waits at most
    /// LongestEndingWait for jobs that are still running then, and not at all for those whose
    /// threads were replaced. A job left so must hold only what is its own. The threads that
    /// ended are joined: none is still ending (freeing what the toolkit keeps for a thread)
    /// once the pool has gone.
    ~ListingPool();

    ListingPool(const ListingPool&) = delete;
    ListingPool& operator=(const ListingPool&) = delete;

    unsigned threads() const { return threadCount_; }

    /// Runs `job` on one of the threads, as a job of `owner` (any address that names the
    /// jobs of one owner; none: a job of nobody's). A job reports its own failures (see
    /// JobGroup); a failure it lets out is dropped rather than ending the program.
    void post(std::function<void()> job, const void* owner = nullptr);

    /// As post, before every job waiting: for the parts of a job that others wait for.
    void postUrgent(std::function<void()> job, const void* owner = nullptr);

  private:
    struct Core;

  public:
    /// Posts to the pool's threads, also after the pool has gone (its jobs then never run):
    /// for jobs that post further jobs and may outlive the pool.
    class Poster {
      public:
        void post(std::function<void()> job, const void* owner = nullptr) const;
        void postUrgent(std::function<void()> job, const void* owner = nullptr) const;
        /// The pool keeps its strength while jobs that `owner` gave up still run, as a listing
        /// on a drive that never answers runs: each thread that runs one of them now is
        /// counted out of the pool and ends once its job returns, if ever, and a new thread
        /// takes its place (one that cannot be started now is tried again with the next job
        /// posted). Nothing waits for the threads given up, neither the pool's end nor the
        /// program's.
        void replaceThreadsOf(const void* owner) const;
        /// The pool's threads.
        unsigned threads() const { return threads_; }

      private:
        friend class ListingPool;
        Poster(std::shared_ptr<Core> core, unsigned threads)
            : core_(std::move(core)), threads_(threads) {}
        std::shared_ptr<Core> core_;
        unsigned threads_;
    };

    Poster poster() const { return Poster(core_, threadCount_); }

  private:
    std::shared_ptr<Core> core_;  // shared with the threads, which may outlive the pool
    unsigned threadCount_ = 0;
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

/// As above, posting through `poster`, for work in a job that may outlive the pool.
void ParallelFor(const ListingPool::Poster& poster, std::size_t count, std::size_t pieceSize,
                 const std::function<void(std::size_t begin, std::size_t end)>& work);

/// The number of threads that ParallelFor can keep busy on `pool`: its threads, or 1 without one.
unsigned ParallelThreads(const ListingPool* pool);

}  // namespace qelm
