/*
 * Runs one search for equal files on a pool thread and brings its figures and result back to the
 * window's side. Start() gives up an earlier run, then posts a job with a Run of its own; the
 * timer reads that Run's counters until the result arrives or Stop() is called. A set run_ is what
 * marks a search as under way.
 */
#include "views/tools/DuplicateSearchJob.h"

#include <QTimer>
#include <QWidget>
#include <exception>
#include <utility>

#include "views/desktop/GuardedHandler.h"
#include "views/desktop/ThreadHandOff.h"

namespace qelm {

namespace {

// How often the figures of a search under way are shown.
constexpr int ProgressMilliseconds = 100;

}  // namespace

DuplicateSearchJob::DuplicateSearchJob(ListingPool& pool, FileSystem& fileSystem, QWidget* owner)
    : QObject(owner),
      pool_(pool),
      fileSystem_(fileSystem),
      owner_(owner),
      ticker_(new QTimer(this)) {
    ticker_->setInterval(ProgressMilliseconds);
    connect(ticker_, &QTimer::timeout, this, &DuplicateSearchJob::TellProgress);
}

DuplicateSearchJob::~DuplicateSearchJob() {
    Stop();
}

void DuplicateSearchJob::Start(std::shared_ptr<const DuplicateCandidates> candidates) {
    Stop();
    run_ = std::make_shared<Run>();
    results_ = std::make_unique<ThreadHandOff>();
    jobs_ = std::make_unique<JobGroup>(pool_);
    // The job shares ownership of the run and the candidates, so Stop() can let go of the members
    // while a thread still reads. `this` is only passed on to the result's handler.
    jobs_->post([run = run_, candidates = std::move(candidates), &fileSystem = fileSystem_,
                 poster = pool_.poster(), results = results_->poster(), this] {
        auto found = std::make_shared<DuplicateSearch>();
        std::exception_ptr failure;
        try {
            const std::unique_ptr<DriveReader> drive = fileSystem.openDrive(candidates->root());
            *found = FindDuplicates(*candidates, *drive, poster, run->stop, run->progress);
        } catch (...) {
            failure = std::current_exception();
        }
        // Dropped with the hand-off when the search was given up, so `this` is still there.
        results.postSurely([this, found = std::shared_ptr<const DuplicateSearch>(found), failure] {
            // Tells the last figures, which needs run_ still set.
            TellProgress();
            // The hand-off and the group go with the next search: this runs inside the one.
            ticker_->stop();
            // Cleared before finished() is emitted, so its slots already see Running() as false.
            run_.reset();
            RunGuarded(owner_, [&] {
                if (failure) {
                    std::rethrow_exception(failure);
                }
                emit finished(found);
            });
        });
    });
    ticker_->start();
}

void DuplicateSearchJob::Stop() {
    ticker_->stop();
    if (run_ == nullptr) {
        return;
    }
    // Raised before the group is abandoned, so that a job still reading can find it; the job's own
    // share keeps the flag alive.
    run_->stop = true;
    jobs_->abandon();
    jobs_.reset();
    results_.reset();
    run_.reset();
}

void DuplicateSearchJob::TellProgress() {
    if (run_ == nullptr) {
        return;
    }
    const DuplicateProgress& progress = run_->progress;
    emit progressed(progress.bytesDone, progress.bytesTotal, progress.filesDone,
                    progress.filesTotal);
}

}  // namespace qelm
