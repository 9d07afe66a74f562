#include "engine/ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <utility>

namespace qelm {

/// The pieces of one ParallelWork, what is done for each, and what became of them.
class ParallelWork::Pieces {
  public:
    Pieces(std::size_t count, std::size_t pieceSize,
           std::function<void(std::size_t, std::size_t)> work)
        : count_(count),
          pieceSize_(pieceSize),
          pieces_((count + pieceSize - 1) / pieceSize),
          work_(std::move(work)) {}

    std::size_t pieces() const { return pieces_; }

    /// Takes pieces and does them until none is left. A job that begins late finds none and
    /// never calls the work, whose references may be gone by then.
    void take() {
        for (std::size_t piece = next_++; piece < pieces_; piece = next_++) {
            if (piece < skipFrom_) {
                try {
                    const std::size_t begin = piece * pieceSize_;
                    work_(begin, std::min(begin + pieceSize_, count_));
                } catch (...) {
                    fail(piece, std::current_exception());
                }
            }
            if (++done_ == pieces_) {
                const std::lock_guard lock(mutex_);
                allDone_.notify_all();
            }
        }
    }

    /// Lets no piece begin from now on.
    void skipTheRest() { skipFrom_ = 0; }

    /// Waits until every piece is done; the first failure in piece order, if any, handed over
    /// to the caller: a job that drops the pieces later then never releases the exception the
    /// caller may still be looking at.
    std::exception_ptr finish() {
        std::unique_lock lock(mutex_);
        allDone_.wait(lock, [this] { return done_ == pieces_; });
        return std::exchange(failure_, nullptr);
    }

  private:
    void fail(std::size_t piece, std::exception_ptr failure) {
        const std::lock_guard lock(mutex_);
        if (piece < skipFrom_) {
            skipFrom_ = piece;
            failure_ = std::move(failure);
        }
    }

    const std::size_t count_;
    const std::size_t pieceSize_;
    const std::size_t pieces_;
    const std::function<void(std::size_t, std::size_t)> work_;
    std::atomic<std::size_t> next_ = 0;
    std::atomic<std::size_t> done_ = 0;
    // No piece from this one on begins: the first failed piece (pieces are taken in order, so
    // each one before it has been taken already), or 0 once the rest is skipped.
    std::atomic<std::size_t> skipFrom_ = std::numeric_limits<std::size_t>::max();
    std::mutex mutex_;
    std::condition_variable allDone_;
    std::exception_ptr failure_;
};

ParallelWork::ParallelWork(const ListingPool::Poster& poster, std::size_t count,
                           std::size_t pieceSize,
                           std::function<void(std::size_t begin, std::size_t end)> work)
    : pieces_(
          std::make_shared<Pieces>(count, std::max<std::size_t>(pieceSize, 1), std::move(work))) {
    postJobs(poster);
}

ParallelWork::ParallelWork(ListingPool* pool, std::size_t count, std::size_t pieceSize,
                           std::function<void(std::size_t begin, std::size_t end)> work)
    : pieces_(
          std::make_shared<Pieces>(count, std::max<std::size_t>(pieceSize, 1), std::move(work))) {
    if (pool != nullptr) {
        postJobs(pool->poster());
    }
}

void ParallelWork::postJobs(const ListingPool::Poster& poster) {
    const std::size_t jobs = std::min<std::size_t>(poster.threads(), pieces_->pieces());
    for (std::size_t i = 0; i < jobs; ++i) {
        poster.post([pieces = pieces_] { pieces->take(); });
    }
}

ParallelWork::~ParallelWork() {
    if (!joined_) {
        pieces_->skipTheRest();
        pieces_->take();  // counts the pieces no job has taken as done
        pieces_->finish();
    }
}

void ParallelWork::join() {
    joined_ = true;
    pieces_->take();
    if (const std::exception_ptr failure = pieces_->finish()) {
        std::rethrow_exception(failure);
    }
}

}  // namespace qelm
