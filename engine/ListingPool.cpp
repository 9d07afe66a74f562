#include "engine/ListingPool.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/ParallelWork.h"

namespace qelm {

namespace {

constexpr int WorkerNiceness = 5;

}  // namespace

/// What the threads share: the jobs waiting and how many threads still run.
struct ListingPool::Core {
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable threadEnded;
    std::deque<std::function<void()>> jobs;
    bool ending = false;
    unsigned running = 0;  // threads that have not left work()

    void add(std::function<void()> job, bool urgent) {
        {
            const std::lock_guard lock(mutex);
            if (ending) {
                return;  // the pool has gone; nothing would run the job
            }
            if (urgent) {
                jobs.push_front(std::move(job));
            } else {
                jobs.push_back(std::move(job));
            }
        }
        ready.notify_one();
    }

    void work() {
        // A little behind the thread that started the work, so that a window thread waiting
        // for its turn is not held up by the listings it asked for.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), WorkerNiceness);
        // Named, so that a look at the process (top -H, a profile) tells them from the window
        // thread.
        ::pthread_setname_np(::pthread_self(), "qelm-pool");
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [this] { return ending || !jobs.empty(); });
                if (jobs.empty()) {
                    --running;
                    threadEnded.notify_all();
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            try {
                job();
            } catch (...) {
                // Jobs report their own failures; one let out here has nobody to go to.
            }
        }
    }

    /// Asks the threads to end once the jobs are done and waits for that until `deadline`.
    void end(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex);
        ending = true;
        ready.notify_all();
        threadEnded.wait_until(lock, deadline, [this] { return running == 0; });
    }
};

unsigned ListingPool::DefaultThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1U, 16U);
}

ListingPool::ListingPool(unsigned threads) : core_(std::make_shared<Core>()) {
    threads = std::max(threads, 1U);
    try {
        for (unsigned i = 0; i < threads; ++i) {
            {
                const std::lock_guard lock(core_->mutex);
                ++core_->running;
            }
            try {
                // Each thread holds the core, so one left running at the pool's end is safe.
                std::thread([core = core_] { core->work(); }).detach();
            } catch (...) {
                const std::lock_guard lock(core_->mutex);
                --core_->running;
                throw;
            }
            ++threadCount_;
        }
    } catch (...) {
        core_->end(std::chrono::steady_clock::time_point::max());
        throw;
    }
}

ListingPool::~ListingPool() {
    core_->end(std::chrono::steady_clock::now() + LongestEndingWait);
}

void ListingPool::post(std::function<void()> job) {
    core_->add(std::move(job), false);
}

void ListingPool::postUrgent(std::function<void()> job) {
    core_->add(std::move(job), true);
}

void ListingPool::Poster::post(std::function<void()> job) const {
    core_->add(std::move(job), false);
}

void ListingPool::Poster::postUrgent(std::function<void()> job) const {
    core_->add(std::move(job), true);
}

namespace {

// A single piece is the caller's; no thread need be woken for it.
bool OnePiece(std::size_t count, std::size_t pieceSize) {
    return count <= std::max<std::size_t>(pieceSize, 1);
}

}  // namespace

void ParallelFor(const ListingPool::Poster& poster, std::size_t count, std::size_t pieceSize,
                 const std::function<void(std::size_t begin, std::size_t end)>& work) {
    if (OnePiece(count, pieceSize)) {
        ParallelWork(nullptr, count, pieceSize, work).join();
    } else {
        ParallelWork(poster, count, pieceSize, work).join();
    }
}

void ParallelFor(ListingPool* pool, std::size_t count, std::size_t pieceSize,
                 const std::function<void(std::size_t begin, std::size_t end)>& work) {
    ParallelWork(OnePiece(count, pieceSize) ? nullptr : pool, count, pieceSize, work).join();
}

unsigned ParallelThreads(const ListingPool* pool) {
    return pool != nullptr ? pool->threads() : 1;
}

}  // namespace qelm
