#include "engine/ListingPool.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/ParallelWork.h"

namespace qelm {

namespace {

constexpr int WorkerNiceness = 5;

}  // namespace

/// What the threads share: the jobs waiting, the threads and what each runs.
struct ListingPool::Core : std::enable_shared_from_this<ListingPool::Core> {
    struct Job {
        std::function<void()> run;
        const void* owner = nullptr;
    };
    /// One thread of the pool, on its own stack, linked into the list of the threads (which
    /// takes no memory, so that a thread never fails to join it).
    struct Worker {
        std::size_t thread = 0;       // its place in `threads`
        const void* owner = nullptr;  // of the job it runs
        bool running = false;
        bool counted = true;  // one of the pool's threads; false once given up for its job
        Worker* previous = nullptr;
        Worker* next = nullptr;
    };

    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable threadEnded;
    std::deque<Job> jobs;
    Worker* workers = nullptr;  // the first of the threads
    // Every thread started, and whether it has left work() still one of the pool's. The end
    // joins those, so that none is still ending (the toolkit's data of a thread that painted
    // is freed as the thread ends) when the pool's owner goes on; it leaves the others.
    std::deque<std::thread> threads;
    std::deque<bool> leftCounted;
    bool ending = false;
    unsigned counted = 0;  // threads of the pool's strength that have not left work()
    unsigned missing = 0;  // threads that replace given-up ones and could not be started yet

    void add(std::function<void()> job, bool urgent, const void* owner) {
        unsigned toStart = 0;
        {
            const std::lock_guard lock(mutex);
            if (ending) {
                return;  // the pool has gone; nothing would run the job
            }
            if (urgent) {
                jobs.push_front({std::move(job), owner});
            } else {
                jobs.push_back({std::move(job), owner});
            }
            toStart = std::exchange(missing, 0);
        }
        ready.notify_one();
        startReplacements(toStart);
    }

    /// Starts one thread; counted as one of the pool's before it runs.
    void startThread() {
        std::size_t place = 0;
        {
            const std::lock_guard lock(mutex);
            place = threads.size();
            threads.emplace_back();
            leftCounted.push_back(false);
            ++counted;
        }
        try {
            // Each thread holds the core, so one left running at the pool's end is safe.
            std::thread thread([core = shared_from_this(), place] { core->work(place); });
            const std::lock_guard lock(mutex);
            if (ending) {
                thread.detach();  // the end has looked at the threads already
            } else {
                threads[place] = std::move(thread);
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            --counted;
            threadEnded.notify_all();
            throw;
        }
    }

    /// Starts `count` threads in place of given-up ones; those that cannot be started now are
    /// tried again with the next job posted.
    void startReplacements(unsigned count) {
        for (unsigned started = 0; started < count; ++started) {
            try {
                startThread();
            } catch (...) {
                const std::lock_guard lock(mutex);
                missing += count - started;
                return;
            }
        }
    }

    /// Gives up the threads that run jobs of `owner` now and starts as many others.
    void replaceThreadsOf(const void* owner) {
        unsigned given = 0;
        {
            const std::lock_guard lock(mutex);
            if (ending) {
                return;
            }
            for (Worker* worker = workers; worker != nullptr; worker = worker->next) {
                if (worker->running && worker->counted && worker->owner == owner) {
                    worker->counted = false;
                    --counted;
                    ++given;
                }
            }
        }
        startReplacements(given);
    }

    void work(std::size_t place) {
        // A little behind the thread that started the work, so that a window thread waiting
        // for its turn is not held up by the listings it asked for.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), WorkerNiceness);
        // Named, so that a look at the process (top -H, a profile) tells them from the window
        // thread.
        ::pthread_setname_np(::pthread_self(), "qelm-pool");
        Worker self;
        self.thread = place;
        std::unique_lock lock(mutex);
        self.next = workers;
        if (workers != nullptr) {
            workers->previous = &self;
        }
        workers = &self;
        for (;;) {
            ready.wait(lock, [this] { return ending || !jobs.empty(); });
            if (jobs.empty()) {
                break;
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            self.owner = job.owner;
            self.running = true;
            lock.unlock();
            try {
                job.run();
            } catch (...) {
                // Jobs report their own failures; one let out here has nobody to go to.
            }
            job = {};
            lock.lock();
            self.running = false;
            if (!self.counted) {
                break;  // another thread has taken its place
            }
        }
        (self.previous != nullptr ? self.previous->next : workers) = self.next;
        if (self.next != nullptr) {
            self.next->previous = self.previous;
        }
        if (self.counted) {
            --counted;
            leftCounted[place] = true;
        }
        threadEnded.notify_all();
    }

    /// Asks the threads to end once the jobs are done and waits for that until `deadline`;
    /// threads given up for their jobs are not waited for.
    void end(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex);
        ending = true;
        ready.notify_all();
        threadEnded.wait_until(lock, deadline, [this] { return counted == 0; });
        std::deque<std::thread> ended;
        for (std::size_t t = 0; t < threads.size(); ++t) {
            if (!threads[t].joinable()) {
                continue;
            }
            if (leftCounted[t]) {
                ended.push_back(std::move(threads[t]));
            } else {
                threads[t].detach();  // given up for its job, or still in one
            }
        }
        lock.unlock();
        for (std::thread& thread : ended) {
            thread.join();
        }
    }
};

unsigned ListingPool::DefaultThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1U, 16U);
}

ListingPool::ListingPool(unsigned threads) : core_(std::make_shared<Core>()) {
    threads = std::max(threads, 1U);
    try {
        for (unsigned i = 0; i < threads; ++i) {
            core_->startThread();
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

void ListingPool::post(std::function<void()> job, const void* owner) {
    core_->add(std::move(job), false, owner);
}

void ListingPool::postUrgent(std::function<void()> job, const void* owner) {
    core_->add(std::move(job), true, owner);
}

void ListingPool::Poster::post(std::function<void()> job, const void* owner) const {
    core_->add(std::move(job), false, owner);
}

void ListingPool::Poster::postUrgent(std::function<void()> job, const void* owner) const {
    core_->add(std::move(job), true, owner);
}

void ListingPool::Poster::replaceThreadsOf(const void* owner) const {
    core_->replaceThreadsOf(owner);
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
