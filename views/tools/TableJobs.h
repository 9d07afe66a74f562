#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/ListingPool.h"

namespace qelm {

/// The owner of the jobs that read the tables of the last completed scan for the space views.
/// Jobs run on the listing pool; each result comes back to the window thread. Before a scan
/// changes the tables, stopAndWait() has every job end: they look at the stop flag often, so
/// the wait is short, and their results are dropped.
class TableJobs : public QObject {
    Q_OBJECT

  public:
    /// Jobs that run on `pool`; failures are shown in an error box over `owner`.
    TableJobs(ListingPool& pool, QWidget* owner);

    /// Stops and waits for every job.
    ~TableJobs() override;

    /// Runs `work(stop)` on the pool, then `done(result)` on the window thread, unless
    /// stopAndWait() came between. A failure `work` raises is shown instead.
    template <typename Result>
    void run(std::function<Result(const std::atomic<bool>& stop)> work,
             std::function<void(Result&)> done) {
        auto result = std::make_shared<Result>();
        post([work = std::move(work),
              result](const std::atomic<bool>& stop) { *result = work(stop); },
             [done = std::move(done), result] { done(*result); });
    }

    /// Sets the stop flag, waits until no job runs, and drops the results not yet delivered.
    void stopAndWait();

    /// Whether no job is running or waiting to deliver.
    bool idle() const;

    /// The pool the jobs run on, for the parallel parts of a job.
    ListingPool& Pool() const { return pool_; }

  private:
    void post(std::function<void(const std::atomic<bool>&)> work, std::function<void()> deliver);
    void finished(std::uint64_t generation, std::exception_ptr failure,
                  const std::function<void()>& deliver);

    ListingPool& pool_;
    QWidget* owner_;
    std::atomic<bool> stop_ = false;
    mutable std::mutex mutex_;
    std::condition_variable allEnded_;
    int running_ = 0;               // jobs posted and not yet ended
    int undelivered_ = 0;           // results on their way to the window thread
    std::uint64_t generation_ = 0;  // one more at each stop: older results are dropped
};

}  // namespace qelm
