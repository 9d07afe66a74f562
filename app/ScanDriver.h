#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <memory>

#include "engine/TreeScan.h"

namespace qelm {

/// Runs a scan while the windows stay live: the folders of each level are listed on the pool's
/// threads while the window thread handles its events; what they found is appended to the
/// tables and the tree on the window thread, in slices short enough that no event waits long.
/// At the end of each level the pending events are handled once, then the level's hook runs
/// and the scan goes on or ends.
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
    };

    /// Longest time the window thread appends at a stretch, in milliseconds.
    static constexpr int SliceMilliseconds = 5;

    /// A scan of `root` into `state`'s tables and `tree`, listing on `pool`.
    ScanDriver(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
               ListingPool& pool, Hooks hooks);
    ~ScanDriver() override;

    /// Empties the tables and the tree, then scans level by level; returns at once.
    void start();

  private:
    void listLevel();
    void appendSlice();
    void endLevel();
    void finish(std::exception_ptr failure);

    Hooks hooks_;
    std::unique_ptr<LevelScan> scan_;
};

}  // namespace qelm
