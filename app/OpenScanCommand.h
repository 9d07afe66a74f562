#pragma once

#include <QString>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>

#include "app/DisplayCommand.h"
#include "app/LongCommand.h"
#include "engine/JobGroup.h"
#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "scanfile/SavedScan.h"
#include "views/desktop/ThreadHandOff.h"

namespace qelm {

/// The command スキャンを開く of the file menu: asks for a saved scan's file, reads it on a thread
/// of the pool while the windows stay live, then shows it as the display command shows a scan.
/// A file that cannot be read, or is not a saved scan, ends it with the message before the
/// tables are touched, so the scan shown stays; the stop button ends the reading at once, also
/// one that waits on a drive that does not answer.
class OpenScanCommand : public LongCommand {
    Q_OBJECT

  public:
    /// The opening of a saved scan into `state`, read and shown on `pool`.
    OpenScanCommand(TForm1& form, ScanState& state, ListingPool& pool);

    /// Gives a reading under way up: it holds only what is its own.
    ~OpenScanCommand() override;

  private:
    void begin() override;
    /// Ends the command now and leaves the reading to end on its own: its thread may wait on a
    /// drive that does not answer.
    void giveUp();
    void read(std::shared_ptr<const SavedScan> scan, std::exception_ptr failure);

    ScanState& state_;
    ListingPool& pool_;
    QString fileName_;
    // Set once the reading is to end: the one thing of the command the reading asks.
    const std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    QTimer stopLook_;  // looks for the stop button and a close while the file is read
    bool givenUp_ = false;
    std::unique_ptr<DisplayCommand> display_;
    ThreadHandOff done_;
    JobGroup jobs_;
};

}  // namespace qelm
