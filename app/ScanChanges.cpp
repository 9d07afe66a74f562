#include "app/ScanChanges.h"

#include <QTableView>
#include <QTreeView>
#include <memory>

#include "app/DisplayCommand.h"
#include "app/TForm1.h"
#include "platform/DriveText.h"
#include "views/tools/SpaceTools.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"

namespace qelm {

ScanChanges::ScanChanges(TForm1& form, RealPlaceMenu& treeMenu, RealPlaceMenu& fileMenu)
    : QObject(&form), form_(form), actions_([this] { return Offered(); }, this) {
    TForm2& tree = *form.form2();
    TForm3& files = *form.form3();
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
    connect(&actions_, &ScanActions::refreshDriveAsked, this, [this] { Refresh(0); });
}

bool ScanChanges::Offered() const {
    const ScanState& state = form_.state();
    return !form_.commands().Running() && !state.Result.StoppedScanRolledUp &&
           state.Run.LastScannedDrive == DriveOfLetter(state.Result.Origin.letter);
}

void ScanChanges::Refresh(std::size_t folderRecord) {
    ScanState& state = form_.state();
    // A mount point is not the drive's: there is nothing of it to read again.
    if (folderRecord != 0 && state.Result.FolderTable.location(folderRecord).empty()) {
        return;
    }
    form_.commands().Run(std::make_unique<DisplayCommand>(
        form_, state, form_.files(), form_.pool(), form_.driveQueries(),
        ReadAgainAround(state.Result.FolderTable, {folderRecord}, {})));
}

}  // namespace qelm
