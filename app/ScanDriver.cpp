#include "app/ScanDriver.h"

#include <QPointer>

namespace qelm {

namespace {

// Records and nodes appended between two looks at the clock.
constexpr std::size_t AppendsPerLook = 64;

constexpr int StuckCheckMilliseconds = 200;

}  // namespace

ScanDriver::ScanDriver(ScanState& state, FileSystem& fileSystem, const ScanRoot& root,
                       FolderTreeSink& tree, ListingPool& pool, DetachedQueries& driveQueries,
                       Hooks hooks)
    : state_(state),
      fileSystem_(fileSystem),
      rootLocation_(root.location),
      driveQueries_(driveQueries),
      hooks_(std::move(hooks)),
      scan_(std::make_unique<LevelScan>(state, fileSystem, root, tree, &pool)) {
    stuckCheck_.setInterval(StuckCheckMilliseconds);
    connect(&stuckCheck_, &QTimer::timeout, this, &ScanDriver::checkStuck);
}

ScanDriver::~ScanDriver() {
    if (!finished_) {
        scan_->abandon();
    }
}

void ScanDriver::start() {
    try {
        scan_->start();
        FileSystem& fileSystem = fileSystem_;
        driveQueries_.ask<std::shared_ptr<DriveReader>>(
            {"open", rootLocation_},
            [&fileSystem, root = rootLocation_] {
                return std::shared_ptr<DriveReader>(fileSystem.openDrive(root));
            },
            // Dropped once the driver is gone.
            [driver = QPointer<ScanDriver>(this)](std::shared_ptr<DriveReader> drive,
                                                  std::exception_ptr failure) {
                if (driver) {
                    driver->driveOpened(std::move(drive), failure);
                }
            });
    } catch (...) {
        finish(std::current_exception());
        return;
    }
    opening_ = true;
    stuckCheck_.start();
}

void ScanDriver::driveOpened(std::shared_ptr<DriveReader> drive, std::exception_ptr failure) {
    if (finished_) {
        return;  // the scan was stopped meanwhile
    }
    opening_ = false;
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
        scan_->useDrive(std::move(drive));
        listLevel();
    } catch (...) {
        finish(std::current_exception());
    }
}

void ScanDriver::listLevel() {
    levelAppended_ = false;
    scan_->listLevel([ended = listingsEnded_.poster(), this] {
        // On a listing thread: the window thread appends when it next handles its events,
        // unless the driver is gone by then.
        ended.postSurely([this] { appendSoon(); });
    });
}

void ScanDriver::appendSoon() {
    if (!std::exchange(sliceDue_, true)) {
        QTimer::singleShot(0, this, &ScanDriver::appendSlice);
    }
}

void ScanDriver::appendSlice() {
    sliceDue_ = false;
    if (levelAppended_ || finished_) {
        return;  // a late call for a level already appended
    }
    hooks_.tablesBusy(true);
    QElapsedTimer clock;
    clock.start();
    LevelScan::Appended appended = LevelScan::Appended::Budget;
    try {
        while ((appended = scan_->appendSome(AppendsPerLook)) == LevelScan::Appended::Budget) {
            if (clock.elapsed() >= SliceMilliseconds) {
                break;
            }
        }
        hooks_.tablesBusy(false);
        if (appended == LevelScan::Appended::Budget) {
            appendSoon();
        } else if (appended == LevelScan::Appended::Level) {
            levelAppended_ = true;
            scan_->endLevel();
            // The pending events are handled once before the level's progress step and the
            // stop test.
            QTimer::singleShot(0, this, &ScanDriver::endLevel);
        }
        // Waiting: the next listing to end calls again.
    } catch (...) {
        hooks_.tablesBusy(false);
        finish(std::current_exception());
    }
}

void ScanDriver::endLevel() {
    if (finished_) {
        return;
    }
    // Called from the event loop: a failure (memory that runs out for the next level's slots)
    // ends the scan.
    try {
        hooks_.levelEnded();
        if (scan_->nextLevel()) {
            listLevel();
            return;
        }
    } catch (...) {
        finish(std::current_exception());
        return;
    }
    finish(nullptr);
}

void ScanDriver::checkStuck() {
    if (levelAppended_ || finished_ || !hooks_.endWanted()) {
        return;
    }
    if (opening_) {
        // Nothing is listed yet: the scan ends as stopped, with the root record alone.
        scan_->endLevel();
        state_.Run.ContinueFlag = 0;
        finish(nullptr);
        return;
    }
    // Stuck: no listing has ended since the end was wanted, nor for a while before that.
    if (!endWantedSince_.isValid()) {
        endWantedSince_.start();
    }
    const auto quiet = std::chrono::milliseconds(StuckMilliseconds);
    if (endWantedSince_.elapsed() < StuckMilliseconds || scan_->sinceListingEnded() < quiet) {
        return;
    }
    // A listing that does not answer: the scan ends as stopped, with what is appended.
    scan_->abandon();
    scan_->endLevel();
    state_.Run.ContinueFlag = 0;
    finish(nullptr);
}

void ScanDriver::finish(std::exception_ptr failure) {
    if (failure) {
        scan_->abandon();  // whatever its level still lists is not waited for
    }
    finished_ = true;
    stuckCheck_.stop();
    hooks_.finished(std::move(failure));
}

}  // namespace qelm
