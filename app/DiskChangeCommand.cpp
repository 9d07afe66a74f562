#include "app/DiskChangeCommand.h"

#include <utility>

#include "app/TForm1.h"
#include "engine/TextFormat.h"

namespace qelm {

namespace {

// How often the status line shows what the work has done, in milliseconds.
constexpr int LookMilliseconds = 200;

}  // namespace

/// What the work holds: its own, so that a work given up holds nothing of the command's.
struct DiskChangeCommand::Running {
    DiskChangeCommand::Work work;
    RemovalProgress progress;
};

DiskChangeCommand::DiskChangeCommand(TForm1& form, ListingPool& pool, QString doing, Work work,
                                     std::function<void(DiskChange)> changed)
    : LongCommand(form, false),
      doing_(std::move(doing)),
      changed_(std::move(changed)),
      running_(std::make_shared<Running>()),
      jobs_(pool) {
    running_->work = std::move(work);
    looks_.setInterval(LookMilliseconds);
    connect(&looks_, &QTimer::timeout, this, &DiskChangeCommand::look);
}

DiskChangeCommand::~DiskChangeCommand() {
    running_->progress.stop = true;
    jobs_.abandon();
}

void DiskChangeCommand::begin() {
    keepFocus();
    setControlsEnabled(false);
    form_.state().Run.ContinueFlag = 1;
    form_.progress().Start(0, 0, doing_);
    looks_.start();
    jobs_.post([running = running_, poster = done_.poster(), this] {
        DiskChange change;
        std::exception_ptr failure;
        try {
            change = running->work(running->progress);
        } catch (...) {
            failure = std::current_exception();
        }
        // Dropped where the command is gone.
        poster.post([this, change = std::move(change), failure]() mutable {
            done(std::move(change), failure);
        });
    });
}

void DiskChangeCommand::look() {
    const RemovalProgress& progress = running_->progress;
    if (form_.state().Run.ContinueFlag != 1 || form_.commands().CloseAsked()) {
        running_->progress.stop = true;
    }
    form_.progress().SetStatus(
        StatusColour::Running,
        doing_ + QStringLiteral(": ファイル %1 個、フォルダ %2 個")
                     .arg(QString::fromStdString(FormatThousandsOrZero(progress.filesRemoved)),
                          QString::fromStdString(FormatThousandsOrZero(progress.foldersRemoved))));
}

void DiskChangeCommand::done(DiskChange change, std::exception_ptr failure) {
    looks_.stop();
    form_.progress().End();
    if (change.report.stopped) {
        form_.progress().SetStatus(StatusColour::Stopped, QStringLiteral("中止しました...."));
    } else {
        form_.progress().HideStatus();
    }
    // What was changed is followed once the command has ended, so that the next one can run.
    QTimer::singleShot(0, &form_, [changed = changed_, change = std::move(change)]() mutable {
        changed(std::move(change));
    });
    end(failure);
}

}  // namespace qelm
