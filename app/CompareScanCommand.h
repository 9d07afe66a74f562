#pragma once

#include <QString>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/LongCommand.h"
#include "engine/JobGroup.h"
#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "scanfile/SavedScan.h"
#include "views/desktop/ThreadHandOff.h"
#include "views/models/ComparisonModel.h"

namespace qelm {

class ComparisonWindow;

/// The command スキャンと比べる of the file menu: offers the saved scans of the history of the
/// scan shown where it has one, else asks for a saved scan's file; reads it, builds
/// its tables and compares them with the scan the windows show, all on the pool while the
/// windows stay live, then shows the changes in the window "スキャンの比較". A file that cannot
/// be read or is not a saved scan ends it with the message; the stop button ends it at once.
class CompareScanCommand : public LongCommand {
    Q_OBJECT

  public:
    /// The comparison of `state`'s scan with a saved one, made on `pool`, shown in `window`.
    CompareScanCommand(TForm1& form, ScanState& state, ListingPool& pool, ComparisonWindow& window);

    /// Gives a reading under way up, and waits for a comparison under way: it reads the tables
    /// of the scan shown.
    ~CompareScanCommand() override;

  private:
    void begin() override;
    /// The saved scans of the history of the scan shown are listed, `scans`: offers them first.
    void historyListed(const std::vector<std::string>& scans);
    /// Asks for the file in the file dialog and reads it.
    void chooseFile();
    /// Reads the saved scan in the file `fileName`.
    void readFile(const QString& fileName);
    void giveUp();
    void read(std::shared_ptr<const SavedScan> scan, std::exception_ptr failure);
    void compared(std::shared_ptr<const ShownComparison> shown, std::exception_ptr failure);

    ScanState& state_;
    ListingPool& pool_;
    ComparisonWindow& window_;
    QString fileName_;
    // Set once the command is to end: the reading and the comparison look at it.
    const std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    QTimer stopLook_;  // looks for the stop button and a close meanwhile
    bool givenUp_ = false;
    bool endWhenCompared_ = false;  // stopped while the comparison ran: it ends the command
    ThreadHandOff done_;
    JobGroup readJobs_;     // the file read, which may wait on a drive that does not answer
    JobGroup compareJobs_;  // the tables built and compared, waited for at the end
};

}  // namespace qelm
