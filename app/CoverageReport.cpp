#include "app/CoverageReport.h"

#include "viewlogic/ScanCoverage.h"
#include "views/desktop/GuardedHandler.h"
#include "views/windows/TForm4.h"

namespace qelm {

CoverageReport::CoverageReport(ScanState& state, TForm4& capacity,
                               std::shared_ptr<DeletedOpenFiles> deletedOpen)
    : QObject(&capacity),
      state_(state),
      capacity_(capacity),
      deletedOpen_(std::move(deletedOpen)),
      queries_(this) {}

void CoverageReport::ScanStarted() {
    ++scan_;
    ScanGaps& gaps = state_.Result.Gaps;
    gaps.deletedOpenKnown = false;
    gaps.deletedOpenFiles = 0;
    gaps.deletedOpenBytes = 0;
    capacity_.SetScanCoverage(std::nullopt);
}

void CoverageReport::ScanCompleted(const std::string& driveRoot, std::int64_t usedBytes) {
    usedBytes_ = usedBytes;
    Show();
    const std::uint64_t scan = scan_;
    std::shared_ptr<DeletedOpenFiles> query = deletedOpen_;
    queries_.ask<DeletedOpenCount>(
        {"deleted open files", driveRoot}, [query, driveRoot] { return query->count(driveRoot); },
        [this, scan](DeletedOpenCount count, std::exception_ptr failure) {
            // A drive that cannot be looked at leaves the deleted files unknown.
            if (scan != scan_ || failure) {
                return;
            }
            ScanGaps& gaps = state_.Result.Gaps;
            gaps.deletedOpenKnown = true;
            gaps.deletedOpenFiles = count.files;
            gaps.deletedOpenBytes = count.bytes;
            RunGuarded(&capacity_, [this] { Show(); });
        });
}

void CoverageReport::ScanOpened(std::int64_t usedBytes) {
    usedBytes_ = usedBytes;
    Show();
}

void CoverageReport::Show() {
    capacity_.SetScanCoverage(ScanCoverageOf(state_.Result, usedBytes_));
}

}  // namespace qelm
