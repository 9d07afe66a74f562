/*
 * Reads a saved scan on a pool thread, then shows it through a DisplayCommand, all as one long
 * command. begin asks for the file and posts the reading, while a timer looks for a stop or a
 * close. The result comes back to read on the window thread, which starts the display, and the
 * display's end ends this command too.
 */
#include "app/OpenScanCommand.h"

#include <QFile>
#include <atomic>

#include "app/ScanFileJob.h"
#include "app/TForm1.h"
#include "scanfile/ScanFiles.h"

namespace qelm {

// How often the stop button and a close are looked for while the file is read, in milliseconds.
constexpr int StopLookMilliseconds = 50;

OpenScanCommand::OpenScanCommand(TForm1& form, ScanState& state, ListingPool& pool)
    : LongCommand(form, true), state_(state), pool_(pool), jobs_(pool) {
    stopLook_.setInterval(StopLookMilliseconds);
    connect(&stopLook_, &QTimer::timeout, this, [this] {
        if (state_.Run.ContinueFlag != 1 || form_.commands().CloseAsked()) {
            giveUp();
        }
    });
}

OpenScanCommand::~OpenScanCommand() {
    *stop_ = true;
    // Left to member order, display_ would outlive done_ and jobs_, which are declared after it.
    display_.reset();
    jobs_.abandon();
}

void OpenScanCommand::begin() {
    setControlsEnabled(false);
    fileName_ = form_.ChooseScanFile(false);
    if (fileName_.isEmpty()) {
        end(nullptr);
        return;
    }
    form_.progress().Start(0, 0, QStringLiteral("スキャンを読んでいます"));
    // Must be 1 by the timer's first look, which takes any other value as a stop.
    state_.Run.ContinueFlag = 1;
    stopLook_.start();
    // The command is there while the hand-off is: `this` is used on the window thread only.
    PostScanFileReading(jobs_, done_.poster(), stop_, fileName_,
                        [this](std::shared_ptr<const SavedScan> scan, std::exception_ptr failure) {
                            read(std::move(scan), failure);
                        });
}

void OpenScanCommand::giveUp() {
    *stop_ = true;
    // Makes read drop a result that still arrives; otherwise it would start a display or end the
    // command a second time.
    givenUp_ = true;
    stopLook_.stop();
    jobs_.abandon();
    form_.progress().End();
    form_.progress().SetStatus(StatusColour::Stopped, QStringLiteral("中止しました...."));
    // A stop is no failure: with a null pointer, end leaves the status set above in view.
    end(nullptr);
}

void OpenScanCommand::read(std::shared_ptr<const SavedScan> scan, std::exception_ptr failure) {
    if (givenUp_) {
        return;  // read meanwhile, after the stop
    }
    stopLook_.stop();
    form_.progress().End();
    if (failure) {
        end(failure);
        return;
    }
    display_ = std::make_unique<DisplayCommand>(form_, state_, pool_, form_.driveQueries(),
                                                std::move(scan),
                                                QFile::encodeName(fileName_).toStdString());
    display_->start([this](std::exception_ptr displayed) { end(displayed); });
}

}  // namespace qelm
