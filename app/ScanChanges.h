#pragma once

#include <QObject>
#include <cstddef>
#include <vector>

#include "app/DiskChangeCommand.h"
#include "engine/KeptScan.h"
#include "platform/TreeRemover.h"
#include "views/desktop/ScanActions.h"

class QAction;

namespace qelm {

class RealPlaceMenu;
class TForm1;

/// What changes the scan shown from its windows: the keys and menu entries of ScanActions on
/// the tree, the file list and the tools' file lists, offered only while the tables hold a
/// completed scan of a drive and no command runs, and the commands they start: the chosen
/// files and folders moved to the trash or deleted (each after a confirmation), a folder read
/// again (F5), the whole drive read again (Ctrl+F5), the drive's trash emptied (from the
/// capacity window's menu). After each the drive is shown as it now is, the user's place kept.
class ScanChanges : public QObject {
    Q_OBJECT

  public:
    /// The text of the capacity window's entry that empties the drive's trash.
    static inline const QString EmptyTrashText =
        QStringLiteral("このドライブのゴミ箱を空にする...");

    /// The changes of `form`'s scan, on its windows; `treeMenu` and `fileMenu` are the context
    /// menus of the tree and the file list.
    ScanChanges(TForm1& form, RealPlaceMenu& treeMenu, RealPlaceMenu& fileMenu);

    /// Whether the scan shown may be changed now: a completed scan of a drive, not one opened
    /// from a file or stopped, and no command running.
    bool Offered() const;

  private:
    void Refresh(std::size_t folderRecord);
    void MoveToTrash(const ChosenItems& items);
    void Delete(const ChosenItems& items);
    /// Deletes what `plan` names after the confirmation whose question is `question`, then
    /// shows the drive reading again what `carried` names too.
    void DeleteAfterAsking(std::vector<RemovalTarget> plan, const std::string& question,
                           ReadAgain carried);
    void EmptyTrash();
    /// The drive as `change` left it: what could not be done listed, a delete offered for what
    /// no trash took, then the scan made again.
    void Changed(DiskChange change);
    /// The plan of what `items` chooses; empty where nothing of it may go.
    std::vector<RemovalTarget> PlanOf(const ChosenItems& items) const;
    void RunChange(const QString& doing, DiskChangeCommand::Work work);

    TForm1& form_;
    ScanActions actions_;
    QAction* emptyTrash_;
};

}  // namespace qelm
