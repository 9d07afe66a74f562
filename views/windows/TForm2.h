#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "engine/ScanState.h"
#include "platform/FileSystem.h"
#include "views/desktop/WindowLayout.h"

class QMenu;
class QTreeView;

namespace qelm {

class RealPlaceMenu;

class FolderTreeModel;
class FolderViewMaker;
class ListingPool;
class TForm3;
class TForm4;

/// Where the user is in the tree, by the folders' locations, so that it outlives a new scan: the
/// folders open, the folder selected followed by where the selection goes when it is gone (the
/// next folder beside it, the one before it, the folders above it), the scroll and the order.
struct TreePlace {
    std::vector<std::string> opened;
    std::vector<std::string> selection;
    int scroll = 0;
    int sortColumn = 0;  // the column the children are ordered by (FolderTreeModel::Column)
};

/// The folder tree window "フォールダ構造": the tree of the last scan, one node per folder.
/// Selecting a folder shows its files in the file list window and its totals in the capacity
/// window.
class TForm2 : public QWidget {
    Q_OBJECT

  public:
    /// The hidden tree window of `owner`, placed by `layout`, of the scan `result` shown with
    /// `options`; its nodes refer to the result's `NodeIndexStore`.
    TForm2(const ScanResult& result, const ViewOptions& options, const WindowLayout& layout,
           QWidget* owner);

    /// The tree view that fills the window.
    QTreeView* TreeView1() const { return treeView1_; }

    /// The tree the scan fills.
    FolderTreeModel* TreeModel() const { return treeModel_; }

    /// Where a selected folder is shown from now on.
    void ShowFoldersIn(TForm3& files, TForm4& capacity);

    /// The files of a folder of more than FilesShownAtOnce files are read on `pool` from now
    /// on, while the windows stay live; without a pool every folder is shown at once.
    void MakeLargeViewsOn(ListingPool& pool);

    /// A folder of at most so many files is shown at once, within a few milliseconds.
    static constexpr std::size_t FilesShownAtOnce = 20000;

    /// The tables are about to be rebuilt: what reads them for the file list lets go of them
    /// first.
    void StopReadingTables();

    /// Gives the nodes a menu that opens the folder or copies its real path, read through
    /// `fileSystem`; returns it, for more entries.
    RealPlaceMenu& OfferRealPlaces(FileSystem& fileSystem);

    /// Leaves no node selected, so that the next selection of any folder, the one selected
    /// before as well, shows it anew.
    void ClearSelection();

    /// Makes the window the active one with the tree focused.
    void FocusTree();

    /// While the tables are being changed (`busy`), a new selection is shown only once they
    /// are whole again, so the windows never show a table half written.
    void SetTablesBusy(bool busy);

    /// Selects the node of folder record `record`, opening the nodes above it, and so shows
    /// the folder; nothing for a record without a node.
    void SelectFolder(std::size_t record);

    /// The folder records of the nodes selected.
    std::vector<std::size_t> ChosenFolders() const;

    /// Where the user is in the tree now.
    TreePlace Place() const;

    /// Goes back to `place` in the tree of a new scan, as far as its folders still exist: the
    /// folders open, the first of the selection that exists selected and shown, the scroll.
    /// Whether the folder selected then is selected again.
    bool ReturnTo(const TreePlace& place);

  signals:
    /// Folder record `record` is shown in the file list and capacity windows.
    void folderShown(std::size_t record);

  protected:
    /// A tree that gets the focus with no node selected selects the drive root.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// Shows the selected folder; with no node selected nothing changes.
    void TreeView1Change();
    void SelectRootIfNoneSelected();
    /// Shows the size columns and their header while the tree has totals, each column as wide
    /// as its largest figure and its header need.
    void ShowTotalsColumns();
    /// A click on a column's header orders the children by it.
    void HeaderClicked(int section);

    const ScanResult& result_;
    const ViewOptions& options_;
    FolderTreeModel* treeModel_;
    QTreeView* treeView1_;
    QMenu* headerMenu_;  // the columns "最終更新" may be added with
    TForm3* files_ = nullptr;
    TForm4* capacity_ = nullptr;
    FolderViewMaker* viewMaker_ = nullptr;
    bool tablesBusy_ = false;
    bool changeWaiting_ = false;
};

}  // namespace qelm
