/*
 * Connects the search window to background jobs that read the scan's tables. The window's
 * queryChanged signal leads to Search, which copies the window's choices into a job, and the job's
 * second function puts the findings in the window. A request number decides whether a finished job
 * may still touch the window, and a shared flag lets its work end early. The jobs hold references
 * to the tables, so ScanStarting has to come before the tables change and ScanShown after.
 */
#include "views/tools/NameSearchTool.h"

#include <QLineEdit>
#include <QTableView>
#include <utility>

#include "views/desktop/RealPlaceMenu.h"
#include "views/models/FoundNamesModel.h"
#include "views/tools/NamePattern.h"
#include "views/tools/NameSearchWindow.h"
#include "views/tools/TableJobs.h"

namespace qelm {

NameSearchTool::NameSearchTool(const ScanState& state, ListingPool& pool, FileSystem& fileSystem,
                               const QRect& place, QWidget* owner)
    : QObject(owner),
      state_(state),
      jobs_(std::make_unique<TableJobs>(pool, owner)),
      window_(std::make_unique<NameSearchWindow>(state.Result, place, owner)) {
    const FoundNamesModel* found = window_->Found();
    menu_ = new RealPlaceMenu(*window_->Table(), fileSystem,
                              [found](const QModelIndex& index) -> std::optional<PlaceOnDisk> {
                                  // After ShowMessage the model has no findings, so there is no
                                  // row to look up and no place to give.
                                  if (!index.isValid() || found->findings() == nullptr) {
                                      return std::nullopt;
                                  }
                                  return found->placeAt(index.row());
                              });
    window_->SetSearchable(false);
    connect(window_.get(), &NameSearchWindow::queryChanged, this, &NameSearchTool::Search);
}

NameSearchTool::~NameSearchTool() {
    // The search watches this flag, not the one its job is handed, so it is set before the wait;
    // otherwise the wait would last until the search had run through.
    stop_->store(true);
    jobs_->stopAndWait();
}

void NameSearchTool::Show() {
    window_->show();
    window_->raise();
    window_->activateWindow();
    window_->SearchBox()->setFocus();
    window_->SearchBox()->selectAll();
    if (searchable_ && searchedMask_ != state_.View.AttributeMask) {
        Search();
    }
}

void NameSearchTool::ScanStarting() {
    stop_->store(true);
    ++request_;
    jobs_->stopAndWait();
    searchable_ = false;
    searchedMask_.reset();
    // The index was built from the folder table that is about to change.
    fileFolders_.reset();
    window_->ShowMessage({});
    window_->SetSearchable(false);
}

void NameSearchTool::ScanShown() {
    searchable_ = true;
    window_->SetSearchable(true);
    if (window_->isVisible() && searchedMask_ != state_.View.AttributeMask) {
        Search();
    }
}

void NameSearchTool::Search() {
    // The search before ends at its next look at its flag; what it finds is dropped.
    stop_->store(true);
    // A new flag, not the old one cleared: the earlier job shares the old one and must go on
    // seeing true.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t request = ++request_;
    if (!searchable_) {
        return;
    }
    // Noted before the text is looked at, so that an empty or invalid text also counts as dealt
    // with for this filter.
    searchedMask_ = state_.View.AttributeMask;
    const NamePattern pattern = NamePatternOf(window_->Mode(), window_->SearchBox()->text());
    if (!pattern.maker) {
        window_->ShowMessage(pattern.error);
        return;
    }
    const ScanResult& scan = state_.Result;
    ListingPool& pool = jobs_->Pool();
    const NameKinds kinds = window_->Kinds();
    const std::int32_t mask = *searchedMask_;
    const std::optional<NameSearchWindow::Order> order = window_->ChosenOrder();
    jobs_->run<NameFindings>(
        [&scan, &pool, stop = stop_, maker = pattern.maker, kinds, mask, order,
         fileFolders = fileFolders_](const std::atomic<bool>&) {
            NameFindings findings;
            findings.kinds = kinds;
            findings.result = SearchNames(scan, kinds, mask, maker, &pool, stop.get());
            if (order) {
                OrderFound(scan, findings.result.found, order->column, order->descending,
                           FoundNamesModel::ShownRows, &pool, stop.get());
            }
            findings.fileFolders = fileFolders
                                       ? fileFolders
                                       : std::make_shared<const FileFolderIndex>(scan.FolderTable);
            return findings;
        },
        [this, request](NameFindings& findings) {
            // If search 4 ends after search 5 was asked for, 4 differs from request_ and its
            // findings are left alone.
            if (request != request_) {
                return;
            }
            fileFolders_ = findings.fileFolders;
            window_->ShowFindings(std::make_shared<const NameFindings>(std::move(findings)));
            emit findingsShown();
        });
}

bool NameSearchTool::idle() const {
    return jobs_->idle() && !window_->typingPending();
}

}  // namespace qelm
