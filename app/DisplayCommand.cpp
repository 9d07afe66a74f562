#include "app/DisplayCommand.h"

#include <QTimer>
#include <chrono>
#include <utility>

#include "app/CompleteScanProgress.h"
#include "app/CoverageReport.h"
#include "app/RollupDriver.h"
#include "app/ScanDriver.h"
#include "app/TForm1.h"
#include "engine/KeptScan.h"
#include "platform/DriveText.h"
#include "platform/LocalClock.h"
#include "scanfile/SavedScanFileSystem.h"
#include "scanfile/ScanFiles.h"
#include "views/models/FolderTreeModel.h"
#include "views/tools/ComparisonWindow.h"
#include "views/tools/SpaceTools.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"

namespace qelm {

namespace {

// A scan steps the progress bar by 7, after each level and twice on completion.
constexpr int ScanProgressStep = 7;

// How often a complete scan shows what it has found, in milliseconds.
constexpr int FoundLookMilliseconds = 250;

std::int64_t SecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

DisplayCommand::DisplayCommand(TForm1& form, ScanState& state, FileSystem& files, ListingPool& pool,
                               DetachedQueries& driveQueries)
    : LongCommand(form, false),
      state_(state),
      files_(files),
      pool_(pool),
      driveQueries_(driveQueries) {
    foundLook_.setInterval(FoundLookMilliseconds);
    connect(&foundLook_, &QTimer::timeout, this, &DisplayCommand::lookAtFound);
}

DisplayCommand::DisplayCommand(TForm1& form, ScanState& state, ListingPool& pool,
                               DetachedQueries& driveQueries,
                               std::shared_ptr<const SavedScan> saved, std::string fileName)
    : LongCommand(form, false),
      state_(state),
      saved_(std::move(saved)),
      savedFile_(std::move(fileName)),
      savedFiles_(std::make_unique<SavedScanFileSystem>(saved_, CurrentLocalZone())),
      files_(*savedFiles_),
      pool_(pool),
      driveQueries_(driveQueries) {
    foundLook_.setInterval(FoundLookMilliseconds);
    connect(&foundLook_, &QTimer::timeout, this, &DisplayCommand::lookAtFound);
}

DisplayCommand::DisplayCommand(TForm1& form, ScanState& state, FileSystem& files, ListingPool& pool,
                               DetachedQueries& driveQueries, ReadAgain change)
    : DisplayCommand(form, state, files, pool, driveQueries) {
    change_ = std::move(change);
}

/// Where the user was in the tree and in the file list, for a display made again.
struct DisplayCommand::KeptPlace {
    TreePlace tree;
    FileListPlace files;
};

// The roll-up and the scan give their work up as they go.
DisplayCommand::~DisplayCommand() = default;

void DisplayCommand::begin() {
    if (change_) {
        setControlsEnabled(false);
        state_.Run.ContinueFlag = 1;
        origin_ = state_.Result.Origin;
        origin_.scannedAt = SecondsNow();
        state_.Run.Choices = state_.Result.Choices;
        state_.Run.CurrentDrive = DriveOfLetter(origin_.letter);
        place_ =
            std::make_unique<KeptPlace>(KeptPlace{form_.form2()->Place(), form_.form3()->Place()});
        scan();
        return;
    }
    if (saved_) {
        setControlsEnabled(false);
        form_.options().Read();
        state_.Run.ContinueFlag = 1;
        origin_ = saved_->facts.origin;
        state_.Run.Choices = saved_->facts.choices;
        state_.Run.CurrentDrive = DriveOfLetter(origin_.letter);
        scan();
        return;
    }
    const Drive* drive = form_.SelectedDrive();
    if (state_.Run.DriveValid == 0 || drive == nullptr) {
        end(nullptr);
        return;
    }
    setControlsEnabled(false);
    form_.options().Read();
    state_.Run.ContinueFlag = 1;
    state_.Run.CurrentDrive = DriveOfLetter(drive->letter);
    // The tables hold another drive, or this one scanned with other choices.
    if (state_.Run.CurrentDrive != state_.Run.LastScannedDrive ||
        state_.Run.Choices != state_.Result.Choices) {
        scanDrive();
    } else {
        // The tables hold a completed scan of the drive shown, whatever the selector did
        // meanwhile: it can be saved.
        form_.SetSaveEnabled(true);
        showResult();
    }
}

void DisplayCommand::scanDrive() {
    const Drive& drive = *form_.SelectedDrive();
    origin_ = {};
    origin_.letter = drive.letter;
    origin_.root = drive.location;
    origin_.driveText = form_.DriveText().toStdString();
    origin_.scannedAt = SecondsNow();
    if (const std::optional<DriveSpace> space = form_.DriveSpaceShown()) {
        origin_.totalBytes = space->total;
        origin_.usedBytes = space->used;
        origin_.freeBytes = space->free;
    }
    scan();
}

void DisplayCommand::scan() {
    form_.SetSaveEnabled(false);
    state_.Result.StoppedScanRolledUp = false;
    state_.Run.SavedScanShown = false;
    // What reads the tables of the last scan ends before the scan clears them.
    form_.spaceTools()->ScanStarting();
    form_.form2()->StopReadingTables();
    form_.comparisonWindow()->Drop();
    form_.Coverage().ScanStarted();
    form_.ShowScanOrigin(QString());
    if (state_.Run.Choices.allLevels) {
        // The levels cannot be counted in advance: the bar follows the bytes found instead.
        form_.progress().Start(CompleteScanMaximum, 0,
                               QString::fromStdString(CompleteScanStatus(LevelScan::Found{})));
        foundLook_.start();
    } else {
        form_.progress().Start(100, 2, QStringLiteral("ディスクを調べています"));
    }
    state_.Run.ChildCountList.clear();
    TForm2& tree = *form_.form2();
    ScanDriver::Hooks hooks;
    hooks.tablesBusy = [&tree](bool busy) { tree.SetTablesBusy(busy); };
    hooks.levelEnded = [this] { stepProgress(); };
    hooks.finished = [this](std::exception_ptr failure) {
        // The scan object is released outside its own call.
        QTimer::singleShot(0, this, [this, failure] { scanFinished(failure); });
    };
    hooks.endWanted = [this] {
        return state_.Run.ContinueFlag != 1 || form_.commands().CloseAsked();
    };
    scan_ = std::make_unique<ScanDriver>(state_, files_, ScanRoot{origin_.driveText, origin_.root},
                                         *tree.TreeModel(), pool_, driveQueries_, std::move(hooks));
    if (change_) {
        // The scan shown is kept aside while the drive is scanned again, for what it holds of
        // the folders that did not change.
        auto previous = std::make_shared<const ScanResult>(std::move(state_.Result));
        state_.Result = ScanResult{};
        scan_->useKept(std::make_shared<const KeptScan>(std::move(previous), *change_));
    }
    scan_->start();
}

void DisplayCommand::scanFinished(std::exception_ptr failure) {
    if (!scan_) {
        return;  // a scan that ended with a failure to show its progress
    }
    // Called from the event loop: a failure (memory that runs out for the roll-up's input)
    // ends the command like the scan's own.
    try {
        if (foundLook_.isActive()) {
            showFound();  // the status line keeps the last figures
            foundLook_.stop();
        }
        scan_.reset();
        state_.Run.ChildCountList = {};
        if (failure) {
            std::rethrow_exception(failure);
        }
        stopped_ = state_.Run.ContinueFlag != 1;
        if (stopped_) {
            form_.progress().SetStatus(StatusColour::Stopped, QStringLiteral("中止しました...."));
            // The tables hold part of this drive now, whatever drive was scanned last.
            state_.Run.LastScannedDrive = "777";
        } else {
            stepProgress();
        }
    } catch (...) {
        scanFailed(std::current_exception());
        return;
    }
    // A limited scan stopped shows nothing; a complete one shows what it listed, unless the
    // program is closing.
    if (stopped_ && (!state_.Run.Choices.allLevels || form_.commands().CloseAsked())) {
        afterScan();
        return;
    }
    // What reads the tables waits until the roll-up has written them.
    form_.form2()->SetTablesBusy(true);
    try {
        rollup_ = std::make_unique<RollupDriver>(state_, pool_);
        rollup_->start([this](std::exception_ptr rollupFailure) { rolledUp(rollupFailure); });
    } catch (...) {
        rolledUp(std::current_exception());
    }
}

void DisplayCommand::rolledUp(std::exception_ptr failure) {
    form_.form2()->SetTablesBusy(false);
    if (!failure) {
        try {
            noteScan();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        scanFailed(failure);
        return;
    }
    afterScan();
}

void DisplayCommand::noteScan() {
    state_.Result.Choices = state_.Run.Choices;
    state_.Result.Origin = origin_;
    if (stopped_) {
        // Shown, but not kept: the next display scans the drive again.
        state_.Result.StoppedScanRolledUp = true;
    } else {
        // A saved scan is no drive's scan: the next display of a drive scans it.
        state_.Run.LastScannedDrive = saved_ ? "777" : state_.Run.CurrentDrive;
        state_.Run.SavedScanShown = saved_ != nullptr;
        form_.SetSaveEnabled(true);
    }
    if (saved_) {
        TakeSavedGaps(state_.Result, saved_->facts);
        form_.Coverage().ScanOpened(origin_.usedBytes);
        form_.ShowScanOrigin(
            QStringLiteral("保存したスキャン: %1 (%2)")
                .arg(QString::fromStdString(savedFile_),
                     QString::fromStdString(ScanTimeText(origin_.scannedAt, *CurrentLocalZone()))));
    } else {
        form_.Coverage().ScanCompleted(origin_.root, origin_.usedBytes);
    }
    stepProgress();
}

void DisplayCommand::scanFailed(std::exception_ptr failure) {
    state_.Run.LastScannedDrive = "777";
    form_.progress().End();
    end(failure);
}

void DisplayCommand::afterScan() {
    state_.View.LastThreshold = -1;
    form_.progress().End();
    showResult();
}

void DisplayCommand::showFound() {
    if (!scan_) {
        return;
    }
    const LevelScan::Found& found = scan_->found();
    form_.progress().SetPosition(
        CompleteScanPosition(found, origin_.usedBytes, CompleteScanMaximum));
    form_.progress().SetStatus(StatusColour::Running,
                               QString::fromStdString(CompleteScanStatus(found)));
}

void DisplayCommand::lookAtFound() {
    try {
        showFound();
    } catch (...) {
        // Called from the event loop: the scan ends with the failure, its listings given up.
        foundLook_.stop();
        scan_.reset();
        state_.Run.ChildCountList = {};
        scanFailed(std::current_exception());
    }
}

void DisplayCommand::stepProgress() {
    if (!state_.Run.Choices.allLevels) {
        form_.progress().StepBar(ScanProgressStep);
    }
}

void DisplayCommand::showResult() {
    setControlsEnabled(true);
    state_.View.Threshold = form_.options().Percentage();
    std::exception_ptr failure;
    try {
        const bool shown = state_.Run.ContinueFlag == 1 || state_.Result.StoppedScanRolledUp;
        if (shown && state_.View.LastThreshold != state_.View.Threshold) {
            form_.RebuildCapacityPie();
        }
        if (shown) {
            form_.ShowResultWindows();
            form_.spaceTools()->ScanShown();
            if (place_ && form_.form2()->ReturnTo(place_->tree)) {
                form_.form3()->ReturnTo(place_->files);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    end(failure);
}

}  // namespace qelm
