#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/ScanState.h"
#include "platform/DeletedOpenFiles.h"
#include "platform/Trash.h"
#include "views/desktop/DetachedQueries.h"

namespace qelm {

class TForm4;

/// What the capacity window tells of the scan the tables hold: the share of the drive's used
/// space the scan found and what it did not count, and where the scan's root folder has a
/// history of scans, how much its total changed since the newest of them. The deleted files
/// still held open on the drive and the newest scan of the history are asked for after the scan
/// on threads of their own, since looking into every process or reading a saved scan can take
/// long; their answers are dropped when another scan has begun meanwhile.
class CoverageReport : public QObject {
    Q_OBJECT

  public:
    /// Reports `state`'s scans in `capacity`, asking `deletedOpen` for the deleted files,
    /// `trash` for what the drive's trash holds and the histories of scans in the data folder
    /// `dataHome` (none: empty) for the change since the last.
    CoverageReport(ScanState& state, TForm4& capacity,
                   std::shared_ptr<DeletedOpenFiles> deletedOpen,
                   std::shared_ptr<const Trash> trash, std::string dataHome = {});

    /// A scan begins: the tables no longer hold the scan reported.
    void ScanStarted();

    /// The scan of the drive whose root is `driveRoot`, with `usedBytes` in use as the drive
    /// panel showed when it began, has completed (or, a complete scan, was stopped) and its
    /// totals are rolled up.
    void ScanCompleted(const std::string& driveRoot, std::int64_t usedBytes);

    /// A saved scan has been shown, its gaps as it saved them, with `usedBytes` in use on its
    /// drive when it was made; no drive is asked.
    void ScanOpened(std::int64_t usedBytes);

    /// The bytes the drive's trash holds, once it has been asked after a scan; none before.
    std::optional<std::uint64_t> TrashBytes() const { return trashBytes_; }

    /// Whether the newest scan of the history of the scan's root folder has been asked for and
    /// its answer has not come.
    bool HistoryPending() const { return historyPending_; }

  private:
    void Show();
    /// Asks what the trash of the drive at `driveRoot` holds, for the scan `scan`.
    void AskTrash(const std::string& driveRoot, std::uint64_t scan);
    /// Asks for the newest scan of the history of the scan's root folder, for the scan `scan`.
    void AskHistory(std::uint64_t scan);

    ScanState& state_;
    TForm4& capacity_;
    const std::shared_ptr<DeletedOpenFiles> deletedOpen_;
    const std::shared_ptr<const Trash> trash_;
    std::optional<std::uint64_t> trashBytes_;
    const std::string dataHome_;
    std::string historyLine_;  // the change since the history's newest scan; empty for none
    bool historyPending_ = false;
    std::int64_t usedBytes_ = 0;
    std::uint64_t scan_ = 0;  // counts the scans begun, to tell a late answer
    // Last, so that answers are dropped before anything they would show is gone.
    DetachedQueries queries_;
};

}  // namespace qelm
