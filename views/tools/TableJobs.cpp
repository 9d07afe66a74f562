#include "views/tools/TableJobs.h"

#include <QWidget>

#include "views/desktop/GuardedHandler.h"

namespace qelm {

TableJobs::TableJobs(ListingPool& pool, QWidget* owner)
    : QObject(owner),
      pool_(pool),
      owner_(owner),
      results_(std::make_unique<ThreadHandOff>()),
      jobs_(pool) {}

TableJobs::~TableJobs() {
    stop_ = true;  // the group's end waits for the jobs, which end soon
}

void TableJobs::post(std::function<void(const std::atomic<bool>&)> work,
                     std::function<void()> deliver) {
    auto failure = std::make_shared<std::exception_ptr>();
    // Made here, so that the job hands its result over without making anything.
    std::function<void()> handOff = [this, failure, deliver = std::move(deliver)] {
        finished(*failure, deliver);
    };
    jobs_.post([this, failure, work = std::move(work), handOff = std::move(handOff),
                results = results_->poster()]() mutable {
        try {
            work(stop_);
        } catch (...) {
            *failure = std::current_exception();
        }
        results.postSurely(std::move(handOff));
    });
    ++undelivered_;
}

void TableJobs::finished(std::exception_ptr failure, const std::function<void()>& deliver) {
    --undelivered_;
    RunGuarded(owner_, [&] {
        if (failure) {
            std::rethrow_exception(failure);
        }
        deliver();
    });
}

void TableJobs::stopAndWait() {
    stop_ = true;
    jobs_.wait();
    // Results still to come belong to the jobs stopped: they are dropped with the old hand-off.
    results_ = std::make_unique<ThreadHandOff>();
    undelivered_ = 0;
    stop_ = false;
}

bool TableJobs::idle() const {
    return !jobs_.busy() && undelivered_ == 0;
}

}  // namespace qelm
