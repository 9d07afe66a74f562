#pragma once

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "engine/JobGroup.h"
#include "engine/ListingPool.h"
#include "views/desktop/ThreadHandOff.h"

namespace qelm {

/// The owner of the jobs that read the tables of the last completed scan for the space views.
/// Jobs run on the listing pool as one group; each result comes back to the window thread
/// through a hand-off. Before a scan changes the tables, stopAndWait() has every job end: they
/// look at the stop flag often, so the wait is short, and their results are dropped.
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
    void finished(std::exception_ptr failure, const std::function<void()>& deliver);

    ListingPool& pool_;
    QWidget* owner_;
    std::atomic<bool> stop_ = false;
    int undelivered_ = 0;  // results not yet delivered or dropped
    // Where the jobs leave their results; a new one at each stop, which drops what the old
    // one holds.
    std::unique_ptr<ThreadHandOff> results_;
    JobGroup jobs_;
};

}  // namespace qelm
