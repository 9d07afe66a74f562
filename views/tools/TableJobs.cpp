#include "views/tools/TableJobs.h"

#include <QWidget>

#include "views/desktop/GuardedHandler.h"

namespace qelm {

TableJobs::TableJobs(ListingPool& pool, QWidget* owner)
    : QObject(owner), pool_(pool), owner_(owner) {}

TableJobs::~TableJobs() {
    stopAndWait();
}

void TableJobs::post(std::function<void(const std::atomic<bool>&)> work,
                     std::function<void()> deliver) {
    {
        const std::lock_guard lock(mutex_);
        ++running_;
        ++undelivered_;
    }
    const std::uint64_t generation = generation_;
    pool_.post([this, generation, work = std::move(work), deliver = std::move(deliver)] {
        std::exception_ptr failure;
        try {
            work(stop_);
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued before the job counts as ended, so the owner is still there to take it.
        QMetaObject::invokeMethod(
            this, [this, generation, failure, deliver] { finished(generation, failure, deliver); },
            Qt::QueuedConnection);
        const std::lock_guard lock(mutex_);
        --running_;
        allEnded_.notify_all();
    });
}

void TableJobs::finished(std::uint64_t generation, std::exception_ptr failure,
                         const std::function<void()>& deliver) {
    {
        const std::lock_guard lock(mutex_);
        --undelivered_;
    }
    if (generation != generation_) {
        return;
    }
    RunGuarded(owner_, [&] {
        if (failure) {
            std::rethrow_exception(failure);
        }
        deliver();
    });
}

void TableJobs::stopAndWait() {
    stop_ = true;
    std::unique_lock lock(mutex_);
    allEnded_.wait(lock, [this] { return running_ == 0; });
    // Results still queued belong to this generation and are dropped when they arrive.
    ++generation_;
    stop_ = false;
}

bool TableJobs::idle() const {
    const std::lock_guard lock(mutex_);
    return running_ == 0 && undelivered_ == 0;
}

}  // namespace qelm
