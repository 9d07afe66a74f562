#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "viewlogic/FolderView.h"
#include "views/desktop/ThreadHandOff.h"

class QWidget;

namespace qelm {

/// Makes the file list's view of a folder on a thread of the pool, so that a folder of millions
/// of files never holds the windows. One view is made at a time: a new one asked for drops the
/// one under way. The job reads the tables only until it has its folder's files; before the
/// tables change, stopReading() has it let go of them.
class FolderViewMaker : public QObject {
    Q_OBJECT

  public:
    using Shown = std::function<void(FolderView&)>;

    /// Views of the folders of `result`, made on `pool`; failures are shown in an error box
    /// over `owner`.
    FolderViewMaker(ListingPool& pool, const ScanResult& result, QWidget* owner);

    /// Stops reading: a job under way never touches the tables again.
    ~FolderViewMaker() override;

    FolderViewMaker(const FolderViewMaker&) = delete;
    FolderViewMaker& operator=(const FolderViewMaker&) = delete;

    /// Makes the view of folder record `record` with `options`, then gives it to `shown` on
    /// the window thread, unless make(), drop() or stopReading() comes first.
    void make(std::size_t record, const ViewOptions& options, Shown shown);

    /// Drops the view under way, if any.
    void drop();

    /// Drops the view under way and returns once no job reads the tables: they may change then.
    /// The wait is short, as a job looks at its stop flag every 1,024 files.
    void stopReading();

    /// Whether a view is being made.
    bool making() const { return request_ != nullptr; }

  private:
    // One view asked for: its stop flag, shared with its job.
    struct Request {
        std::atomic<bool> stop = false;
    };

    void delivered(const std::shared_ptr<Request>& request, FolderView& view,
                   std::exception_ptr failure);

    ListingPool::Poster pool_;
    const ScanResult& result_;
    QWidget* owner_;
    // Held by a job while it reads the tables; shared, as a job may outlive the maker.
    std::shared_ptr<std::mutex> reading_ = std::make_shared<std::mutex>();
    std::shared_ptr<Request> request_;
    Shown shown_;
    ThreadHandOff views_;
};

}  // namespace qelm
