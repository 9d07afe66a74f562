#include "engine/ListingPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>

namespace qelm {

namespace {

constexpr int WorkerNiceness = 5;

/// The pieces of one ParallelFor and what became of them. The jobs hold it, since one may
/// begin only after the call has returned; it then finds no piece left and ends.
class PieceRun {
  public:
    PieceRun(std::size_t count, std::size_t pieceSize)
        : count_(count), pieceSize_(pieceSize), pieces_((count + pieceSize - 1) / pieceSize) {}

    std::size_t pieces() const { return pieces_; }

    /// Takes pieces and does them until none is left. `work` is used only for a piece that was
    /// taken, and the call that owns it waits for every such piece, so it is still there.
    void take(const std::function<void(std::size_t, std::size_t)>* work) {
        for (std::size_t piece = next_++; piece < pieces_; piece = next_++) {
            if (piece < failedPiece_) {
                try {
                    const std::size_t begin = piece * pieceSize_;
                    (*work)(begin, std::min(begin + pieceSize_, count_));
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

    /// Waits until every piece is done, then raises the first failure in piece order.
    void finish() {
        {
            std::unique_lock lock(mutex_);
            allDone_.wait(lock, [this] { return done_ == pieces_; });
        }
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

  private:
    void fail(std::size_t piece, std::exception_ptr failure) {
        const std::lock_guard lock(mutex_);
        if (piece < failedPiece_) {
            failedPiece_ = piece;
            failure_ = std::move(failure);
        }
    }

    const std::size_t count_;
    const std::size_t pieceSize_;
    const std::size_t pieces_;
    std::atomic<std::size_t> next_ = 0;
    std::atomic<std::size_t> done_ = 0;
    // Pieces are taken in order, so every piece before a failed one has been taken already.
    std::atomic<std::size_t> failedPiece_ = std::numeric_limits<std::size_t>::max();
    std::mutex mutex_;
    std::condition_variable allDone_;
    std::exception_ptr failure_;
};

}  // namespace

unsigned ListingPool::DefaultThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1U, 16U);
}

ListingPool::ListingPool(unsigned threads) {
    threads = std::max(threads, 1U);
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

ListingPool::~ListingPool() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void ListingPool::post(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void ListingPool::postUrgent(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_front(std::move(job));
    }
    ready_.notify_one();
}

void ListingPool::work() {
    // A little behind the thread that started the work, so that a window thread waiting for
    // its turn is not held up by the listings it asked for.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), WorkerNiceness);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

void ParallelFor(ListingPool* pool, std::size_t count, std::size_t pieceSize,
                 const std::function<void(std::size_t begin, std::size_t end)>& work) {
    if (count == 0) {
        return;
    }
    const auto run = std::make_shared<PieceRun>(count, std::max<std::size_t>(pieceSize, 1));
    const std::size_t helpers = std::min<std::size_t>(ParallelThreads(pool), run->pieces()) - 1;
    for (std::size_t i = 0; i < helpers; ++i) {
        pool->post([run, work = &work] { run->take(work); });
    }
    run->take(&work);
    run->finish();
}

unsigned ParallelThreads(const ListingPool* pool) {
    return pool != nullptr ? pool->threads() : 1;
}

}  // namespace qelm
