/*
 * Counts the jobs an owner has in the pool and ties the end of each to the destructor of the
 * wrapper that carries it. Wrapped adds one to the count before the pool sees the job, and the
 * destructor takes it off, whether the job ran, was skipped or was dropped by a pool that is
 * ending. The count, the first failure and the abandoned flag sit in one state shared by the
 * group, its handles and its jobs, so it stays valid once the group is gone. The state's address
 * is also the owner key by which the pool finds the threads to replace.
 */
#include "engine/JobGroup.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace qelm {

struct JobGroup::State {
    explicit State(ListingPool::Poster p) : poster(std::move(p)) {}

    const ListingPool::Poster poster;
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t pending = 0;  // posted and not ended
    std::exception_ptr failure;
    std::atomic<bool> abandoned = false;

    void ended(std::exception_ptr jobFailure) {
        const std::lock_guard lock(mutex);
        // Failures after the first are dropped. Storing the failure and lowering the count under
        // one lock means that a waiter who sees 0 also finds the failure.
        if (jobFailure && !failure) {
            failure = std::move(jobFailure);
        }
        if (--pending == 0) {
            idle.notify_all();
        }
    }

    void waitIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return pending == 0; });
    }
};

namespace {

/// One job of a group. It ends once, when it has run or when the pool drops it unrun.
template <typename State>
class GroupJob {
  public:
    GroupJob(std::shared_ptr<State> state, std::function<void()> job)
        : state_(std::move(state)), job_(std::move(job)) {}
    GroupJob(const GroupJob&) = delete;
    GroupJob& operator=(const GroupJob&) = delete;

    ~GroupJob() { state_->ended(std::move(failure_)); }

    void run() {
        if (state_->abandoned) {
            return;
        }
        try {
            job_();
        } catch (...) {
            failure_ = std::current_exception();
        }
        job_ = nullptr;  // what the job holds goes before the group hears of its end
    }

  private:
    std::shared_ptr<State> state_;
    std::function<void()> job_;
    std::exception_ptr failure_;
};

template <typename State>
std::function<void()> Wrapped(const std::shared_ptr<State>& state, std::function<void()> job) {
    {
        const std::lock_guard lock(state->mutex);
        ++state->pending;
    }
    auto groupJob = std::make_shared<GroupJob<State>>(state, std::move(job));
    // A std::function must be copyable and GroupJob is not, so copies of the lambda share one; the
    // job ends when the last copy goes.
    return [groupJob] { groupJob->run(); };
}

}  // namespace

JobGroup::JobGroup(ListingPool& pool) : state_(std::make_shared<State>(pool.poster())) {}

JobGroup::~JobGroup() {
    if (!state_->abandoned) {
        state_->waitIdle();
    }
}

void JobGroup::Handle::post(std::function<void()> job) const {
    state_->poster.post(Wrapped(state_, std::move(job)), state_.get());
}

void JobGroup::Handle::postUrgent(std::function<void()> job) const {
    state_->poster.postUrgent(Wrapped(state_, std::move(job)), state_.get());
}

bool JobGroup::Handle::abandoned() const {
    return state_->abandoned;
}

void JobGroup::wait() {
    state_->waitIdle();
    std::exception_ptr failure;
    {
        const std::lock_guard lock(state_->mutex);
        // Taken out rather than copied, so that a later wait() does not raise the same failure
        // again.
        failure = std::exchange(state_->failure, nullptr);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool JobGroup::busy() const {
    const std::lock_guard lock(state_->mutex);
    return state_->pending > 0;
}

void JobGroup::abandon() {
    // The exchange lets only the first call replace threads, however often or from wherever
    // abandon() is called.
    if (!state_->abandoned.exchange(true)) {
        state_->poster.replaceThreadsOf(state_.get());
    }
}

}  // namespace qelm
