#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "engine/TreeScan.h"
#include "views/desktop/DetachedQueries.h"
#include "views/desktop/ThreadHandOff.h"

namespace qelm {

/// Runs a scan while the windows stay live: the folders of each level are listed on the pool's
/// threads while the window thread handles its events; what they found is appended to the
/// tables and the tree on the window thread, each folder as soon as it and those before it are
/// listed, in slices short enough that no event waits long. At the end of each level the
/// pending events are handled once, then the level's hook runs and the scan goes on or ends.
/// A level whose listings stop answering (a drive that hangs) is given up once a stop or a
/// close is wanted and no listing has ended for a while. The drive's root is opened off the
/// window thread too, since a drive that stopped answering may never let it open: the first
/// level is listed once it is open, and a stop or a close meanwhile ends the scan at once.
class ScanDriver : public QObject {
    Q_OBJECT

  public:
    /// What the scan tells the window that runs it.
    struct Hooks {
        /// The tables are being changed (true) or are whole again (false); what reads them
        /// waits meanwhile.
        std::function<void(bool)> tablesBusy;
        /// A level has ended and the pending events were handled: step the progress bar.
        std::function<void()> levelEnded;
        /// The scan has ended, completed or stopped, or with the failure `failure`.
        std::function<void(std::exception_ptr failure)> finished;
        /// Whether the scan is to end as soon as it can (the stop button, a close).
        std::function<bool()> endWanted;
    };

    /// Longest time the window thread appends at a stretch, in milliseconds.
    static constexpr int SliceMilliseconds = 5;

    /// How long a level whose end is wanted may go without a listing ending before it is
    /// given up, in milliseconds.
    static constexpr int StuckMilliseconds = 800;

    /// A scan of `root` into `state`'s tables and `tree`, listing on `pool`; the drive's root is
    /// opened by a query of `driveQueries`, which outlives the scan.
    ScanDriver(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
               ListingPool& pool, DetachedQueries& driveQueries, Hooks hooks);

    /// Gives up the listings still running: they hold only what is their own.
    ~ScanDriver() override;

    /// Takes the folders that `kept` holds as they were from it instead of the drive.
    void useKept(std::shared_ptr<const KeptScan> kept) { scan_->useKept(std::move(kept)); }

    /// Empties the tables and the tree, opens the drive's root, then scans level by level;
    /// returns at once.
    void start();

    /// What the scan has appended so far.
    const LevelScan::Found& found() const { return scan_->found(); }

  private:
    void driveOpened(std::shared_ptr<DriveReader> drive, std::exception_ptr failure);
    void listLevel();
    /// Appends one slice when the window thread next handles its events, once however often
    /// it is asked for meanwhile: listings that end while a slice runs ask again.
    void appendSoon();
    void appendSlice();
    void endLevel();
    void checkStuck();
    void finish(std::exception_ptr failure);

    ScanState& state_;
    FileSystem& fileSystem_;
    const std::string rootLocation_;
    DetachedQueries& driveQueries_;
    Hooks hooks_;
    ThreadHandOff listingsEnded_;  // where the listing threads tell that listings have ended
    std::unique_ptr<LevelScan> scan_;
    QTimer stuckCheck_;
    QElapsedTimer endWantedSince_;  // valid once an end is wanted
    bool opening_ = false;          // the drive's root is being opened
    bool levelAppended_ = false;
    bool sliceDue_ = false;
    bool finished_ = false;
};

}  // namespace qelm
