#pragma once

#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/LongCommand.h"
#include "engine/JobGroup.h"
#include "engine/KeptScan.h"
#include "engine/ListingPool.h"
#include "platform/TreeRemover.h"
#include "views/desktop/ThreadHandOff.h"

namespace qelm {

/// What a change of the drive came to.
struct DiskChange {
    RemovalReport report;  // what was done, what could not be, what was left in place
    /// What no trash could take, for a delete instead (a move to the trash).
    std::vector<RemovalTarget> withoutTrash;
    /// What the scan reads again to show the drive as it now is.
    ReadAgain readAgain;
};

/// A change of the drive that the scan shown then follows: a move to the trash, a delete, a
/// trash emptied. The work runs on a thread of the pool while the windows stay live, with what
/// it has done in the status line; the stop button ends it before its next entry, and a close
/// gives it up (its thread is replaced, since a drive may never answer). Once the command has
/// ended, what the work came to is handed to `changed`.
class DiskChangeCommand : public LongCommand {
    Q_OBJECT

  public:
    /// The work, on a thread of the pool: it tells how far it has got in `progress`.
    using Work = std::function<DiskChange(RemovalProgress& progress)>;

    /// A change of `form`'s drive by `work` on `pool`, saying `doing` ("削除しています") in the
    /// status line.
    DiskChangeCommand(TForm1& form, ListingPool& pool, QString doing, Work work,
                      std::function<void(DiskChange)> changed);

    /// Gives the work up where it still runs: it holds only what is its own.
    ~DiskChangeCommand() override;

  private:
    struct Running;

    void begin() override;
    /// Shows how far the work has got, and passes a stop on to it.
    void look();
    void done(DiskChange change, std::exception_ptr failure);

    const QString doing_;
    std::function<void(DiskChange)> changed_;
    std::shared_ptr<Running> running_;
    QTimer looks_;
    ThreadHandOff done_;
    // Last, so that it is given up before anything the answer would use is gone.
    JobGroup jobs_;
};

}  // namespace qelm
