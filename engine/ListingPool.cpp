#include "engine/ListingPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "engine/ParallelWork.h"

namespace qelm {

namespace {

constexpr int WorkerNiceness = 5;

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
    // A single piece is the caller's; no thread need be woken for it.
    const bool onePiece = count <= std::max<std::size_t>(pieceSize, 1);
    ParallelWork(onePiece ? nullptr : pool, count, pieceSize, work).join();
}

unsigned ParallelThreads(const ListingPool* pool) {
    return pool != nullptr ? pool->threads() : 1;
}

}  // namespace qelm
