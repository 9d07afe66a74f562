/*
 * Turns the actions offered on the tree, the file lists and the capacity window into commands that
 * change the disk and then show the result. A removal goes from the chosen records to a plan,
 * through a confirmation, to work that RunChange wraps in a DiskChangeCommand. The resulting
 * DiskChange arrives in Changed, which lists failures and then either offers to delete what had no
 * trash or starts a DisplayCommand. The places to read again travel inside the DiskChange, so a
 * second question in between does not lose them.
 */
#include "app/ScanChanges.h"

#include <QAction>
#include <QTableView>
#include <QTreeView>
#include <memory>
#include <utility>

#include "app/CoverageReport.h"
#include "app/DisplayCommand.h"
#include "app/TForm1.h"
#include "engine/RemovalPlan.h"
#include "engine/TextFormat.h"
#include "platform/DriveText.h"
#include "platform/TrashMove.h"
#include "viewlogic/RemovalSummary.h"
#include "views/desktop/ConfirmBox.h"
#include "views/desktop/GuardedHandler.h"
#include "views/tools/SpaceTools.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"

namespace qelm {

namespace {

const QString TrashButtonText = QStringLiteral("ゴミ箱へ移動");
const QString DeleteButtonText = QStringLiteral("完全に削除");

void AddAll(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

/// Adds to `again` the trash folders `trashes` that lie on the drive whose root is `root`,
/// which the scan may list: what went into them, or out.
void ReadTrashesAgain(ReadAgain& again, const std::string& root,
                      const std::vector<std::string>& trashes) {
    // With the root /mnt/a, a trash at /mnt/a/t is read again, while one at /mnt/b/t is skipped
    // because it is no part of this scan.
    for (const std::string& trash : trashes) {
        if (AtOrBelow(trash, root)) {
            ReadFolderAgain(again, root, trash);
        }
    }
}

/// Moves what `plan` names to the trash.
DiskChange MoveToTheTrash(const std::string& root, const std::vector<RemovalTarget>& plan,
                          const Trash& trash, RemovalProgress& progress) {
    TrashMoveReport moved = MoveRecordedToTrash(root, plan, trash, progress);
    DiskChange change;
    change.report = std::move(moved.report);
    change.withoutTrash = std::move(moved.withoutTrash);
    // Worked out from the whole plan, not from the report, so the places of targets that failed or
    // found no trash are read again too.
    change.readAgain = ReadAgainAfter(root, plan);
    ReadTrashesAgain(change.readAgain, root, moved.trashFolders);
    return change;
}

/// Empties the user's trash folders on the drive whose root is `root`.
DiskChange EmptyTheTrash(const std::string& root, const Trash& trash) {
    DiskChange change;
    std::vector<std::string> emptied;
    for (const TrashPlace& place : trash.trashesOn(root)) {
        for (TrashFailure& failure : trash.empty(place)) {
            change.report.failures.push_back(
                {std::move(failure.path), failure.error, std::move(failure.reason)});
        }
        // Noted whether or not something in it failed, since the rest of its contents may be gone.
        emptied.push_back(place.folder);
    }
    ReadTrashesAgain(change.readAgain, root, emptied);
    return change;
}

}  // namespace

// Attaches the actions to their windows and routes their signals to the handlers below. form_ is
// declared before actions_, so Offered already has its form when the actions ask. Parents own both
// objects: the form owns this one, the capacity window owns emptyTrash_.
ScanChanges::ScanChanges(TForm1& form, RealPlaceMenu& treeMenu, RealPlaceMenu& fileMenu)
    : QObject(&form),
      form_(form),
      actions_([this] { return Offered(); }, this),
      emptyTrash_(new QAction(EmptyTrashText, form.form4())) {
    TForm2& tree = *form.form2();
    TForm3& files = *form.form3();
    // The choice is fetched by a callback, as the selection changes after this call. Each of the
    // two views fills its own half of ChosenItems and leaves the other empty.
    actions_.Attach(
        *tree.TreeView1(),
        [&tree] {
            return ChosenItems{tree.ChosenFolders(), {}};
        },
        true, treeMenu);
    actions_.Attach(
        *files.StringGrid1(),
        [&files] {
            return ChosenItems{{}, files.ChosenFiles()};
        },
        false, fileMenu);
    form.spaceTools()->OfferActions(actions_);
    connect(&actions_, &ScanActions::refreshAsked, this, &ScanChanges::Refresh);
    // Record 0 is the drive's root folder, so refreshing it covers the whole drive.
    connect(&actions_, &ScanActions::refreshDriveAsked, this, [this] { Refresh(0); });
    connect(&actions_, &ScanActions::trashAsked, this, &ScanChanges::MoveToTrash);
    connect(&actions_, &ScanActions::deleteAsked, this, &ScanChanges::Delete);

    TForm4& capacity = *form.form4();
    capacity.setContextMenuPolicy(Qt::ActionsContextMenu);
    capacity.addAction(emptyTrash_);
    connect(emptyTrash_, &QAction::triggered, this,
            [this] { RunGuarded(form_.form4(), [this] { EmptyTrash(); }); });
}

// A running command rules changes out, as does a stopped scan whose totals were rolled up. The
// last comparison requires the drive last scanned to be the one the shown result came from.
bool ScanChanges::Offered() const {
    const ScanState& state = form_.state();
    return !form_.commands().Running() && !state.Result.StoppedScanRolledUp &&
           state.Run.LastScannedDrive == DriveOfLetter(state.Result.Origin.letter);
}

void ScanChanges::Refresh(std::size_t folderRecord) {
    ScanState& state = form_.state();
    // A mount point is not the drive's: there is nothing of it to read again.
    if (folderRecord != 0 && state.Result.FolderTable.unlisted(folderRecord)) {
        return;
    }
    // Nothing on the disk changes here, so the refresh skips RunChange and goes straight to the
    // display, with this one folder as the place to read.
    form_.commands().Run(std::make_unique<DisplayCommand>(
        form_, state, form_.files(), form_.pool(), form_.driveQueries(),
        ReadAgainAround(state.Result.FolderTable, {folderRecord}, {})));
}

std::vector<RemovalTarget> ScanChanges::PlanOf(const ChosenItems& items) const {
    return RemovalPlanOf(form_.state().Result, items.folders, items.files);
}

// The removals share this path, so each of them ends in Changed, whatever its work did.
void ScanChanges::RunChange(const QString& doing, DiskChangeCommand::Work work) {
    form_.commands().Run(std::make_unique<DiskChangeCommand>(
        form_, form_.pool(), doing, std::move(work),
        [this](DiskChange change) { RunGuarded(&form_, [&] { Changed(std::move(change)); }); }));
}

void ScanChanges::MoveToTrash(const ChosenItems& items) {
    std::vector<RemovalTarget> plan = PlanOf(items);
    if (plan.empty()) {
        return;
    }
    const RemovalSummary summary = SummaryOfRemoval(plan);
    // Acting is the default only here, because what lies in the trash can still be brought back;
    // the two questions about lasting removal default to cancelling.
    if (!Confirm(form_.form2(), QString::fromStdString(RemovalQuestion(summary, true)),
                 TrashButtonText, ConfirmDefault::Act)) {
        return;
    }
    const std::string root = form_.state().Result.Origin.root;
    RunChange(QStringLiteral("ゴミ箱へ移動しています"),
              [root, plan = std::move(plan), trash = form_.trash()](RemovalProgress& progress) {
                  return MoveToTheTrash(root, plan, *trash, progress);
              });
}

void ScanChanges::Delete(const ChosenItems& items) {
    std::vector<RemovalTarget> plan = PlanOf(items);
    if (plan.empty()) {
        return;
    }
    // Worded in a statement of its own: inside the call below, the plan could be moved out before
    // the summary read it, as C++ leaves the order of arguments open.
    const std::string question = RemovalQuestion(SummaryOfRemoval(plan), false);
    DeleteAfterAsking(std::move(plan), question, {});
}

void ScanChanges::DeleteAfterAsking(std::vector<RemovalTarget> plan, const std::string& question,
                                    ReadAgain carried) {
    if (!Confirm(form_.form2(), QString::fromStdString(question), DeleteButtonText,
                 ConfirmDefault::Cancel)) {
        // Refusing the delete must not skip the reading again. If 3 of 5 chosen files went to the
        // trash and 2 found none, a refusal keeps those 2, but the 3 still have to vanish from the
        // windows. Coming from Delete, nothing is carried and no command starts.
        if (!carried.relist.empty() || !carried.reread.empty()) {
            form_.commands().Run(
                std::make_unique<DisplayCommand>(form_, form_.state(), form_.files(), form_.pool(),
                                                 form_.driveQueries(), std::move(carried)));
        }
        return;
    }
    const std::string root = form_.state().Result.Origin.root;
    RunChange(
        QStringLiteral("削除しています"),
        [root, plan = std::move(plan), carried = std::move(carried)](RemovalProgress& progress) {
            // withoutTrash stays empty, so Changed goes on to the display afterwards and does not
            // ask a second time.
            DiskChange change;
            change.report = RemoveRecorded(root, plan, progress);
            change.readAgain = ReadAgainAfter(root, plan);
            // The places left over from the trash move join those of this delete, so one display
            // covers both steps.
            AddAll(change.readAgain.relist, carried.relist);
            AddAll(change.readAgain.reread, carried.reread);
            return change;
        });
}

void ScanChanges::EmptyTrash() {
    // This entry is not one of the ScanActions, which consult Offered themselves, so the check is
    // made when it is triggered.
    if (!Offered()) {
        return;
    }
    // An unknown size counts as 0 in the question and does not prevent the emptying.
    const std::optional<std::uint64_t> bytes = form_.Coverage().TrashBytes();
    const QString question =
        QStringLiteral("このドライブのゴミ箱 (%1 バイト) を空にします。元に戻すことはできません")
            .arg(QString::fromStdString(
                FormatThousandsOrZero(static_cast<long double>(bytes.value_or(0)))));
    if (!Confirm(form_.form4(), question, QStringLiteral("空にする"), ConfirmDefault::Cancel)) {
        return;
    }
    const std::string root = form_.state().Result.Origin.root;
    RunChange(
        QStringLiteral("ゴミ箱を空にしています"),
        [root, trash = form_.trash()](RemovalProgress&) { return EmptyTheTrash(root, *trash); });
}

void ScanChanges::Changed(DiskChange change) {
    // The drive's free space has changed: the panel asks it again.
    form_.AskDriveSpaceAgain();
    const std::string failures = RemovalFailureText(change.report);
    // Failures are only reported: the steps below still run, since other targets may have been
    // removed.
    if (!failures.empty()) {
        ShowErrorBox(form_.form2(), QString::fromStdString(failures));
    }
    if (!change.withoutTrash.empty()) {
        std::string question = "ゴミ箱を使えないドライブです。ゴミ箱へ移動しなかったものを" +
                               RemovalQuestion(SummaryOfRemoval(change.withoutTrash), false);
        // The places to read again are handed over with the plan, and with them the duty to start
        // the display. DeleteAfterAsking does so on a refusal; after a delete, the next call of
        // Changed does. Going on to the command below would use a moved-from value.
        DeleteAfterAsking(std::move(change.withoutTrash), question, std::move(change.readAgain));
        return;
    }
    form_.commands().Run(std::make_unique<DisplayCommand>(form_, form_.state(), form_.files(),
                                                          form_.pool(), form_.driveQueries(),
                                                          std::move(change.readAgain)));
}

}  // namespace qelm
