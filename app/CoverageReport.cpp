/*
 * Composes the capacity window's coverage text for the scan in the tables and completes it as
 * slower answers arrive. A finished scan is shown at once, then up to three background queries are
 * asked, and each usable answer is stored and the whole text built again. Every answer carries the
 * number of the scan it was asked for, so one that comes after another scan began changes nothing.
 * ScanStarted must therefore come before each new scan's results.
 */
#include "app/CoverageReport.h"

#include "engine/ListingPool.h"
#include "engine/TextFormat.h"
#include "scanfile/ScanHistory.h"
#include "viewlogic/ScanCoverage.h"
#include "views/desktop/GuardedHandler.h"
#include "views/windows/TForm4.h"

namespace qelm {

CoverageReport::CoverageReport(ScanState& state, TForm4& capacity,
                               std::shared_ptr<DeletedOpenFiles> deletedOpen,
                               std::shared_ptr<const Trash> trash, std::string dataHome)
    : QObject(&capacity),
      state_(state),
      capacity_(capacity),
      deletedOpen_(std::move(deletedOpen)),
      trash_(std::move(trash)),
      dataHome_(std::move(dataHome)),
      queries_(this) {}

// Raising the number first makes the answers still under way stale; the figures of the last scan
// are then cleared so that they cannot appear beside the new one.
void CoverageReport::ScanStarted() {
    ++scan_;
    ScanGaps& gaps = state_.Result.Gaps;
    gaps.deletedOpenKnown = false;
    gaps.deletedOpenFiles = 0;
    gaps.deletedOpenBytes = 0;
    trashBytes_.reset();
    historyLine_.clear();
    historyPending_ = false;
    capacity_.SetScanCoverage(std::nullopt);
}

void CoverageReport::ScanCompleted(const std::string& driveRoot, std::int64_t usedBytes) {
    usedBytes_ = usedBytes;
    Show();
    const std::uint64_t scan = scan_;
    // The worker holds its own shared pointer and never touches this object, which may be gone
    // before a slow query returns.
    std::shared_ptr<DeletedOpenFiles> query = deletedOpen_;
    queries_.ask<DeletedOpenCount>(
        {"deleted open files", driveRoot}, [query, driveRoot] { return query->count(driveRoot); },
        [this, scan](DeletedOpenCount count, std::exception_ptr failure) {
            // A drive that cannot be looked at leaves the deleted files unknown.
            if (scan != scan_ || failure) {
                return;
            }
            // Goes into the scan's result itself, from which Show works out the coverage again.
            NoteDeletedOpenFiles(state_.Result, count.files, count.bytes, count.allocated);
            RunGuarded(&capacity_, [this] { Show(); });
        });
    AskTrash(driveRoot, scan);
    AskHistory(scan);
}

void CoverageReport::AskTrash(const std::string& driveRoot, std::uint64_t scan) {
    std::shared_ptr<const Trash> trash = trash_;
    queries_.ask<std::uint64_t>(
        {"trash size", driveRoot},
        [trash, driveRoot] {
            std::uint64_t bytes = 0;
            for (const TrashPlace& place : trash->trashesOn(driveRoot)) {
                // Adds up the space allocated over all the trash places of the drive, not the
                // files' lengths.
                bytes += trash->sizeOf(place).allocated;
            }
            return bytes;
        },
        [this, scan](std::uint64_t bytes, std::exception_ptr failure) {
            if (scan != scan_ || failure) {
                return;
            }
            trashBytes_ = bytes;
            RunGuarded(&capacity_, [this] { Show(); });
        });
}

void CoverageReport::AskHistory(std::uint64_t scan) {
    const std::string& root = state_.Result.Origin.root;
    // Returns before the pending flag is set, so nothing waits for an answer that was never asked
    // for.
    if (dataHome_.empty() || root.empty()) {
        return;
    }
    const std::string dataHome = dataHome_;
    const std::string folder = root;
    historyPending_ = true;
    queries_.ask<std::optional<HistoryTotal>>(
        {"history", root},
        [dataHome, folder] {
            return NewestHistoryTotal(dataHome, folder, ListingPool::DefaultThreads());
        },
        [this, scan](std::optional<HistoryTotal> newest, std::exception_ptr failure) {
            // A stale answer leaves the pending flag alone, since by now it belongs to the newer
            // scan's query.
            if (scan != scan_) {
                return;
            }
            historyPending_ = false;
            // A history scan that cannot be read is passed over: the tip goes without it.
            if (failure || !newest) {
                return;
            }
            // Row 0 is the scan's root folder, whose byte count is the total. With 500 bytes now
            // and 300 in the newest saved scan, the line is given a change of 200; a shrunken
            // folder gives a negative one.
            const long double now =
                StrToFloat(state_.Result.FolderTable.field(0, FolderField::ByteCount));
            historyLine_ = HistoryChangeLine(newest->time.substr(0, 10), now - newest->bytes);
            RunGuarded(&capacity_, [this] { Show(); });
        });
}

void CoverageReport::ScanOpened(std::int64_t usedBytes) {
    usedBytes_ = usedBytes;
    Show();
    AskHistory(scan_);
}

// Starts from a fresh coverage each time, so calling it again never repeats a line, and the trash
// line precedes the history line whichever answer came first. A trash that is empty or not yet
// known adds no line.
void CoverageReport::Show() {
    ScanCoverage coverage = ScanCoverageOf(state_.Result, usedBytes_);
    if (trashBytes_.value_or(0) > 0) {
        coverage.tip += "\n" + TrashLine(*trashBytes_);
    }
    if (!historyLine_.empty()) {
        coverage.tip += "\n" + historyLine_;
    }
    capacity_.SetScanCoverage(std::move(coverage));
}

}  // namespace qelm
