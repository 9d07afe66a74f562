#pragma once

#include <QTimer>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/LongCommand.h"
#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "platform/FileSystem.h"
#include "views/DetachedQueries.h"

namespace qelm {

class RollupDriver;
class ScanDriver;

/// The display command of the button 表示: reads the options, scans the selected drive unless
/// the tables hold its scan with the same choices already, rolls the totals up, rebuilds the
/// capacity pie and shows the result windows. The scan and the roll-up's sums run while the windows
/// stay live; the sums are written into the tables on the window thread, so that nothing reads the
/// tables while they change.
class DisplayCommand : public LongCommand {
    Q_OBJECT

  public:
    /// The display of `form`'s selected drive into `state`, listing through `files` on `pool`;
    /// the drive's root is opened by a query of `driveQueries`, which outlives the command.
    DisplayCommand(TForm1& form, ScanState& state, FileSystem& files, ListingPool& pool,
                   DetachedQueries& driveQueries);

    /// Gives up a scan or a roll-up under way; neither waits for the pool.
    ~DisplayCommand() override;

  private:
    /// Reads the options and starts the scan, unless the tables hold the drive's scan already.
    void begin() override;
    void scanDrive();
    void scanFinished(std::exception_ptr failure);
    void rolledUp(std::exception_ptr failure);
    /// The end of a scan that failed: the tables hold part of it, so the next display scans
    /// again.
    void scanFailed(std::exception_ptr failure);
    void afterScan();
    void showResult();
    /// A complete scan's progress: what it has found so far, against the drive's used space.
    void showFound();
    /// showFound from the event loop: a failure ends the scan.
    void lookAtFound();
    /// Steps the progress bar, which a complete scan moves by what it has found instead.
    void stepProgress();

    ScanState& state_;
    FileSystem& files_;
    ListingPool& pool_;
    DetachedQueries& driveQueries_;
    std::unique_ptr<ScanDriver> scan_;
    std::string driveRoot_;        // the scanned drive's root folder
    std::int64_t driveUsed_ = -1;  // its used space when the scan began
    QTimer foundLook_;             // a complete scan's look at what it has found
    std::unique_ptr<RollupDriver> rollup_;
};

}  // namespace qelm
