#pragma once

#include <QTimer>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/LongCommand.h"
#include "engine/JobGroup.h"
#include "engine/KeptScan.h"
#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "platform/FileSystem.h"
#include "scanfile/SavedScan.h"
#include "views/desktop/DetachedQueries.h"

namespace qelm {

class RollupDriver;
class ScanDriver;

/// The display command of the button 表示: reads the options, scans the selected drive unless
/// the tables hold its scan with the same choices already, rolls the totals up, rebuilds the
/// capacity pie and shows the result windows. A complete scan that is stopped shows what it
/// listed, its totals rolled up over that; a limited one shows nothing. The scan and the roll-up's
/// sums run while the windows stay live; the sums are written into the tables on the window thread,
/// so that nothing reads the tables while they change. The display of a saved scan scans the saved
/// scan's folders instead, with the choices it was made with, and touches no drive.
class DisplayCommand : public LongCommand {
    Q_OBJECT

  public:
    /// The display of `form`'s selected drive into `state`, listing through `files` on `pool`;
    /// the drive's root is opened by a query of `driveQueries`, which outlives the command.
    DisplayCommand(TForm1& form, ScanState& state, FileSystem& files, ListingPool& pool,
                   DetachedQueries& driveQueries);

    /// The display of the saved scan `saved`, read from the file `fileName`.
    DisplayCommand(TForm1& form, ScanState& state, ListingPool& pool, DetachedQueries& driveQueries,
                   std::shared_ptr<const SavedScan> saved, std::string fileName);

    /// The display of the scan the tables hold made again, reading from the disk what `change`
    /// names and taking the rest from the tables (see KeptScan), on the drive it was made of
    /// and with its choices, the user's place in the tree kept.
    DisplayCommand(TForm1& form, ScanState& state, FileSystem& files, ListingPool& pool,
                   DetachedQueries& driveQueries, ReadAgain change);

    /// Gives up a scan or a roll-up under way; neither waits for the pool.
    ~DisplayCommand() override;

  private:
    /// Reads the options and starts the scan, unless the tables hold the drive's scan already.
    void begin() override;
    void scanDrive();
    /// Scans the folders of `origin_`'s drive.
    void scan();
    void scanFinished(std::exception_ptr failure);
    void rolledUp(std::exception_ptr failure);
    /// What the tables now hold: the scan's choices and drive, and whether it is kept.
    void noteScan();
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
    // What a display made again reads from the disk, and where the user was in the tree.
    std::optional<ReadAgain> change_;
    struct KeptPlace;
    std::unique_ptr<KeptPlace> place_;
    // A saved scan shown instead of the selected drive, and the file it was read from.
    const std::shared_ptr<const SavedScan> saved_;
    const std::string savedFile_;
    // The folders a scan lists: the drive's, or those of the saved scan seen as a drive.
    std::unique_ptr<FileSystem> savedFiles_;
    FileSystem& files_;
    ListingPool& pool_;
    DetachedQueries& driveQueries_;
    std::unique_ptr<ScanDriver> scan_;
    ScanOrigin origin_;  // the drive being scanned, and its space when the scan began
    QTimer foundLook_;   // a complete scan's look at what it has found
    std::unique_ptr<RollupDriver> rollup_;
    bool stopped_ = false;  // the scan rolled up was stopped
};

}  // namespace qelm
