#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "engine/ListingPool.h"

namespace qelm {

/// Jobs that one owner posts to a pool and waits for before it goes, so that the jobs may use
/// the owner: a failure a job raises is kept for the owner, and the owner's end waits for the
/// jobs, or, once the owner has abandoned them, skips those that have not begun.
class JobGroup {
    struct State;

  public:
    explicit JobGroup(ListingPool& pool);

    /// Waits for the group's jobs; when abandoned, skips those not begun and waits for none.
    ~JobGroup();

    JobGroup(const JobGroup&) = delete;
    JobGroup& operator=(const JobGroup&) = delete;

    /// Posts jobs into the group from where the group itself may be gone: a job that the owner
    /// may abandon posts its parts through one. Its jobs hold only the group's bookkeeping.
    class Handle {
      public:
        void post(std::function<void()> job) const;
        void postUrgent(std::function<void()> job) const;
        /// Whether the owner has given the group's jobs up.
        bool abandoned() const;

      private:
        friend class JobGroup;
        explicit Handle(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    Handle handle() const { return Handle(state_); }

    /// Runs `job` on the pool as a job of the group.
    void post(std::function<void()> job) { handle().post(std::move(job)); }

    /// As post, before every job waiting in the pool.
    void postUrgent(std::function<void()> job) { handle().postUrgent(std::move(job)); }

    /// Waits until every job posted so far has ended; raises the first failure one raised.
    void wait();

    /// Whether the group has jobs that have not ended.
    bool busy() const;

    /// From now on the group's jobs that have not begun are skipped, and its end waits for
    /// none: the jobs still running must hold only what is their own. The pool replaces the
    /// threads they hold (ListingPool::replaceThreadsOf), so that a job that never returns
    /// holds up no later work.
    void abandon();

  private:
    std::shared_ptr<State> state_;  // shared with the jobs, which may outlive the group
};

}  // namespace qelm
