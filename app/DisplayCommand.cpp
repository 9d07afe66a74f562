#include "app/DisplayCommand.h"

#include <QTimer>
#include <utility>

#include "app/CompleteScanProgress.h"
#include "app/CoverageReport.h"
#include "app/RollupDriver.h"
#include "app/ScanDriver.h"
#include "app/TForm1.h"
#include "platform/DriveText.h"
#include "views/FolderTreeModel.h"
#include "views/SpaceTools.h"
#include "views/TForm2.h"

namespace qelm {

namespace {

// A scan steps the progress bar by 7, after each level and twice on completion.
constexpr int ScanProgressStep = 7;

// How often a complete scan shows what it has found, in milliseconds.
constexpr int FoundLookMilliseconds = 250;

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

DisplayCommand::~DisplayCommand() = default;

void DisplayCommand::begin() {
    const Drive* drive = form_.SelectedDrive();
    if (state_.DriveValid == 0 || drive == nullptr) {
        end(nullptr);
        return;
    }
    setControlsEnabled(false);
    form_.ReadOptions();
    state_.ContinueFlag = 1;
    state_.CurrentDrive = DriveOfLetter(drive->letter);
    // The tables hold another drive, or this one scanned with other choices.
    if (state_.CurrentDrive != state_.LastScannedDrive ||
        state_.Choices != state_.LastScannedChoices) {
        scanDrive();
    } else {
        showResult();
    }
}

void DisplayCommand::scanDrive() {
    form_.SetSaveEnabled(false);
    // What reads the tables of the last scan ends before the scan clears them.
    form_.spaceTools()->ScanStarting();
    form_.Coverage().ScanStarted();
    driveRoot_ = form_.SelectedDrive()->location;
    driveUsed_ = form_.DriveUsedBytes();
    if (state_.Choices.allLevels) {
        // The levels cannot be counted in advance: the bar follows the bytes found instead.
        form_.StartProgress(CompleteScanMaximum, 0,
                            QString::fromStdString(CompleteScanStatus(LevelScan::Found{})));
        foundLook_.start();
    } else {
        form_.StartProgress(100, 2, QStringLiteral("ディスクを調べています"));
    }
    state_.ChildCountList.clear();
    TForm2& tree = *form_.form2();
    ScanDriver::Hooks hooks;
    hooks.tablesBusy = [&tree](bool busy) { tree.SetTablesBusy(busy); };
    hooks.levelEnded = [this] { stepProgress(); };
    hooks.finished = [this](std::exception_ptr failure) {
        // The scan object is released outside its own call.
        QTimer::singleShot(0, this, [this, failure] { scanFinished(failure); });
    };
    hooks.endWanted = [this] { return state_.ContinueFlag != 1 || form_.CloseAsked(); };
    const std::string driveText = form_.DriveText().toStdString();
    scan_ = std::make_unique<ScanDriver>(state_, files_,
                                         ScanRoot{driveText, form_.SelectedDrive()->location},
                                         *tree.TreeModel(), pool_, driveQueries_, std::move(hooks));
    scan_->start();
}

void DisplayCommand::scanFinished(std::exception_ptr failure) {
    if (!scan_) {
        return;  // a scan that ended with a failure to show its progress
    }
    // Called from the event loop: a failure (memory that runs out for the roll-up's input)
    // ends the command like the scan's own.
    const bool stopped = state_.ContinueFlag != 1;
    try {
        if (foundLook_.isActive()) {
            showFound();  // the status line keeps the last figures
            foundLook_.stop();
        }
        scan_.reset();
        state_.ChildCountList = {};
        if (failure) {
            std::rethrow_exception(failure);
        }
        if (stopped) {
            form_.SetStatus(StatusColour::Stopped, QStringLiteral("中止しました...."));
            // The tables hold part of this drive now, whatever drive was scanned last.
            state_.LastScannedDrive = "777";
        } else {
            stepProgress();
        }
    } catch (...) {
        scanFailed(std::current_exception());
        return;
    }
    if (stopped) {
        afterScan();
        return;
    }
    // What reads the tables waits until the roll-up has written them.
    form_.form2()->SetTablesBusy(true);
    try {
        rollup_ = std::make_unique<RollupDriver>(state_.FolderTable, pool_);
        rollup_->start(std::move(state_.LinkedNames),
                       [this](std::exception_ptr rollupFailure) { rolledUp(rollupFailure); });
    } catch (...) {
        rolledUp(std::current_exception());
    }
}

void DisplayCommand::rolledUp(std::exception_ptr failure) {
    form_.form2()->SetTablesBusy(false);
    if (!failure) {
        try {
            state_.LastScannedDrive = state_.CurrentDrive;
            state_.LastScannedChoices = state_.Choices;
            form_.Coverage().ScanCompleted(driveRoot_, driveUsed_);
            stepProgress();
            form_.SetSaveEnabled(true);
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

void DisplayCommand::scanFailed(std::exception_ptr failure) {
    state_.LastScannedDrive = "777";
    form_.EndProgress();
    end(failure);
}

void DisplayCommand::afterScan() {
    state_.LastThreshold = -1;
    form_.EndProgress();
    showResult();
}

void DisplayCommand::showFound() {
    if (!scan_) {
        return;
    }
    const LevelScan::Found& found = scan_->found();
    form_.SetProgressPosition(CompleteScanPosition(found, driveUsed_, CompleteScanMaximum));
    form_.SetStatus(StatusColour::Running, QString::fromStdString(CompleteScanStatus(found)));
}

void DisplayCommand::lookAtFound() {
    try {
        showFound();
    } catch (...) {
        // Called from the event loop: the scan ends with the failure, its listings given up.
        foundLook_.stop();
        scan_.reset();
        state_.ChildCountList = {};
        scanFailed(std::current_exception());
    }
}

void DisplayCommand::stepProgress() {
    if (!state_.Choices.allLevels) {
        form_.StepProgressBar(ScanProgressStep);
    }
}

void DisplayCommand::showResult() {
    setControlsEnabled(true);
    state_.Threshold = form_.Percentage();
    std::exception_ptr failure;
    try {
        if (state_.ContinueFlag == 1 && state_.LastThreshold != state_.Threshold) {
            form_.RebuildCapacityPie();
        }
        if (state_.ContinueFlag == 1) {
            form_.ShowResultWindows();
            form_.spaceTools()->ScanShown();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    end(failure);
}

}  // namespace qelm
