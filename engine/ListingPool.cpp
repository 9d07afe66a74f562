#include "engine/ListingPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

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

}  // namespace qelm
