#include "app/ScanDriver.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace qelm {

namespace {

// Records and nodes appended between two looks at the clock.
constexpr std::size_t AppendsPerLook = 64;

}  // namespace

ScanDriver::ScanDriver(ScanState& state, FileSystem& fileSystem, const ScanRoot& root,
                       FolderTreeSink& tree, ListingPool& pool, Hooks hooks)
    : hooks_(std::move(hooks)),
      scan_(std::make_unique<LevelScan>(state, fileSystem, root, tree, &pool)) {}

ScanDriver::~ScanDriver() = default;

void ScanDriver::start() {
    try {
        scan_->start();
    } catch (...) {
        finish(std::current_exception());
        return;
    }
    listLevel();
}

void ScanDriver::listLevel() {
    const QPointer<ScanDriver> self(this);
    scan_->listLevel([self] {
        // On a listing thread: the window thread appends when it next handles its events.
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self) {
                    self->appendSlice();
                }
            },
            Qt::QueuedConnection);
    });
}

void ScanDriver::appendSlice() {
    hooks_.tablesBusy(true);
    QElapsedTimer clock;
    clock.start();
    try {
        while (!scan_->appendSome(AppendsPerLook)) {
            if (clock.elapsed() >= SliceMilliseconds) {
                QTimer::singleShot(0, this, &ScanDriver::appendSlice);
                return;
            }
        }
    } catch (...) {
        hooks_.tablesBusy(false);
        finish(std::current_exception());
        return;
    }
    hooks_.tablesBusy(false);
    scan_->endLevel();
    // The pending events are handled once before the level's progress step and the stop test.
    QTimer::singleShot(0, this, &ScanDriver::endLevel);
}

void ScanDriver::endLevel() {
    hooks_.levelEnded();
    if (scan_->nextLevel()) {
        listLevel();
    } else {
        finish(nullptr);
    }
}

void ScanDriver::finish(std::exception_ptr failure) {
    hooks_.finished(std::move(failure));
}

}  // namespace qelm
