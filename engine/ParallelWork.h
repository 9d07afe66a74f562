#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/ListingPool.h"

namespace qelm {

/// The pieces of a ParallelFor, begun on the threads of a pool and joined by the caller later,
/// so that the caller can do other work while the pool's threads take pieces. The caller takes
/// pieces only when it joins, and then every piece no thread has begun, so joining never waits
/// for a job that has not started.
class ParallelWork {
  public:
    /// Begins `work(begin, end)` for the pieces of [0, count) as ParallelFor does, on `pool`
    /// (without one, nothing runs before the join). What `work` uses must stay until the join.
    ParallelWork(ListingPool* pool, std::size_t count, std::size_t pieceSize,
                 std::function<void(std::size_t begin, std::size_t end)> work);

    /// As above, posting through `poster`.
    ParallelWork(const ListingPool::Poster& poster, std::size_t count, std::size_t pieceSize,
                 std::function<void(std::size_t begin, std::size_t end)> work);

    /// Unless joined: skips the pieces not begun and waits for those under way; their failures
    /// are dropped.
    ~ParallelWork();

    ParallelWork(const ParallelWork&) = delete;
    ParallelWork& operator=(const ParallelWork&) = delete;

    /// Does the pieces no thread has begun, waits for every piece, then raises the failure of
    /// the first piece in piece order that failed (pieces after it not yet begun are skipped).
    void join();

  private:
    class Pieces;

    void postJobs(const ListingPool::Poster& poster);

    std::shared_ptr<Pieces> pieces_;  // shared with the jobs, which may begin after the join
    bool joined_ = false;
};

}  // namespace qelm
