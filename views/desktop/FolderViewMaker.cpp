/*
 * Builds a folder's file view in two steps on a pool thread: it reads the files from the scan's
 * tables under a mutex, then arranges them without it. The result returns to the window thread
 * through views_. Each request's stop flag tells its job to give up, and the pointer in request_
 * tells which answer is still wanted.
 */
#include "views/desktop/FolderViewMaker.h"

#include <QWidget>
#include <utility>

#include "views/desktop/GuardedHandler.h"

namespace qelm {

FolderViewMaker::FolderViewMaker(ListingPool& pool, const ScanResult& result, QWidget* owner)
    : QObject(owner), pool_(pool.poster()), result_(result), owner_(owner) {}

FolderViewMaker::~FolderViewMaker() {
    stopReading();
}

void FolderViewMaker::make(std::size_t record, const ViewOptions& options, Shown shown) {
    drop();
    auto request = std::make_shared<Request>();
    auto view = std::make_shared<FolderView>();
    auto failure = std::make_shared<std::exception_ptr>();
    // Made here, so that the job hands its view over without making anything.
    std::function<void()> handOff = [this, request, view, failure] {
        delivered(request, *view, *failure);
    };
    pool_.post([&result = result_, options, record, request, view, failure, reading = reading_,
                handOff = std::move(handOff), views = views_.poster()]() mutable {
        try {
            FolderFiles files;
            {
                // The flag is looked at only with the lock held. stopReading() sets it before
                // taking the same lock, so a job that gets the lock later leaves without touching
                // the tables.
                const std::lock_guard lock(*reading);
                if (request->stop) {
                    return;
                }
                files = ReadFolderFiles(result, options, record, &request->stop);
            }
            if (!files.whole || request->stop) {
                return;
            }
            *view = ArrangeFolderView(std::move(files));
        } catch (...) {
            *failure = std::current_exception();
        }
        // Losing this hand-off would leave making() true with no view to come.
        views.postSurely(std::move(handOff));
    });
    // Set only after the post, so that a post that throws leaves no request behind.
    request_ = std::move(request);
    shown_ = std::move(shown);
}

void FolderViewMaker::drop() {
    if (request_) {
        request_->stop = true;
        request_.reset();
        shown_ = nullptr;
    }
}

void FolderViewMaker::stopReading() {
    drop();
    // A job that reads now sees its flag within 1,024 files; one that comes later sees it first.
    const std::lock_guard wait(*reading_);
}

void FolderViewMaker::delivered(const std::shared_ptr<Request>& request, FolderView& view,
                                std::exception_ptr failure) {
    if (request != request_) {
        return;  // a view dropped
    }
    // Cleared before the handler runs, so that it may call make() again and keep its new request.
    request_.reset();
    const Shown shown = std::exchange(shown_, nullptr);
    RunGuarded(owner_, [&] {
        if (failure) {
            std::rethrow_exception(failure);
        }
        shown(view);
    });
}

}  // namespace qelm
