#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "viewlogic/FileRanking.h"
#include "views/desktop/WindowLayout.h"
#include "views/widgets/TreemapPicture.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace qelm {

class DuplicateSearchJob;
class DuplicatesWindow;
class FileAgesWindow;
class FileTypesWindow;
class LargestFilesWindow;
class NameSearchTool;
class RealPlaceMenu;
class ScanActions;
class TForm2;
class TForm3;
class TableJobs;
class TreemapWindow;

/// Where the space goes on the scanned drive: the tool menu "ﾂｰﾙ(&T)" with its windows
/// ("最大ファイル", "ファイルの種類", "ツリーマップ", "ファイルの日付", "重複ファイル") and the
/// size columns of the folder tree. All of them show the last completed scan (or a complete scan
/// stopped, rolled up over what it listed); they are filled by jobs on the listing pool, which this
/// class owns and stops before a scan changes the tables.
/// The menu also opens "名前で探す", the search by name, which holds jobs of its own.
class SpaceTools : public QObject {
    Q_OBJECT

  public:
    /// The tools of `owner` on `state`'s tables, filled on `pool`, choosing folders in `tree`
    /// and files in `files`, their menus reading real names through `fileSystem`.
    SpaceTools(const ScanState& state, ListingPool& pool, FileSystem& fileSystem, TForm2& tree,
               TForm3& files, const ToolWindowPlaces& places, QWidget* owner);
    ~SpaceTools() override;

    /// Puts the tool menu into `menuBar` before the menu of `before`. Its items' keys (Ctrl+L,
    /// Ctrl+E, Ctrl+M, Ctrl+Shift+A, Ctrl+Shift+D, Ctrl+F) work in every window of the program,
    /// as the tree window covers the menu bar.
    void AddMenu(QMenuBar& menuBar, QAction* before);

    /// Gives the context menu `menu` a submenu "ﾂｰﾙ" of the tool menu's items.
    void OfferToolsIn(RealPlaceMenu& menu);

    /// A scan is about to change the tables: every job ends, the windows are emptied and the
    /// menu's items disabled until a completed scan is shown.
    void ScanStarting();

    /// The display command shows its result: after a completed scan the items are enabled,
    /// the tree gets its totals and the open windows are filled for the attribute filter.
    void ScanShown();

    /// The clock the ages of the files are measured from: the local time of the system's clock
    /// unless set.
    void SetClock(std::function<LocalTime()> now) { now_ = std::move(now); }

    /// Hides the tool windows.
    void HideWindows();

    /// Gives the file lists of the tool windows the actions that change the scan.
    void OfferActions(ScanActions& actions);

    /// Selects folder record `folderRecord` in the tree and, where given, file record
    /// `fileRecord` in the file list.
    void ChooseInTree(std::size_t folderRecord, std::optional<std::size_t> fileRecord);

    QMenu* Menu() const { return menu_; }
    QAction* LargestFilesItem() const { return largestFilesItem_; }
    QAction* FileTypesItem() const { return fileTypesItem_; }
    QAction* TreemapItem() const { return treemapItem_; }
    QAction* FileAgesItem() const { return fileAgesItem_; }
    LargestFilesWindow* LargestFiles() const { return largestFiles_.get(); }
    FileTypesWindow* FileTypes() const { return fileTypes_.get(); }
    TreemapWindow* Treemap() const { return treemap_.get(); }
    FileAgesWindow* FileAges() const { return fileAges_.get(); }
    TableJobs& Jobs() const { return *jobs_; }

    QAction* DuplicatesItem() const { return duplicatesItem_; }
    DuplicatesWindow* Duplicates() const { return duplicates_.get(); }
    DuplicateSearchJob& DuplicatesJob() const { return *duplicateSearch_; }
    // The search by name.
    QAction* NameSearchItem() const { return nameSearchItem_; }
    NameSearchTool* NameSearch() const { return nameSearch_.get(); }

  private:
    void ShowLargestFiles();
    void ShowFileTypes();
    void ShowTreemap();
    void ShowFileAges();
    void FillLargestFiles();
    void FillFileTypes();
    void FillTypeFiles(const std::string& fileExt);
    void FillTreemap();
    /// Draws the map of folder record `root` at `size` on the pool for the request `request`,
    /// with at most `nodeLimit` nodes; a coarse map is followed by the whole one.
    void DrawMapOf(std::size_t root, QSize size, std::uint64_t request, std::size_t nodeLimit);
    void FillFileAges();
    void FillSpanFiles(ChangeSpan changed);
    void MapNodeClicked(std::size_t node);
    void MapNodeDoubleClicked(std::size_t node);
    void ZoomTo(std::size_t record);
    void ZoomOut();
    void TreeShowed(std::size_t record);
    QString DescribeMapNode(const MapNode& node) const;

    // The search for files of equal contents: the files to read gathered by a table job, then
    // read by a search of their own, which a stop or a scan gives up at once.
    void ShowDuplicates();
    void SearchDuplicates();
    void StopDuplicates();

    const ScanState& state_;
    TForm2& tree_;
    TForm3& files_;
    std::unique_ptr<TableJobs> jobs_;
    std::unique_ptr<LargestFilesWindow> largestFiles_;
    std::unique_ptr<FileTypesWindow> fileTypes_;
    std::unique_ptr<TreemapWindow> treemap_;
    std::unique_ptr<FileAgesWindow> fileAges_;
    // The menus of the largest files, of the files of a type and of the files of an age.
    std::vector<RealPlaceMenu*> fileMenus_;
    QMenu* menu_ = nullptr;
    QAction* largestFilesItem_ = nullptr;
    QAction* fileTypesItem_ = nullptr;
    QAction* treemapItem_ = nullptr;
    QAction* fileAgesItem_ = nullptr;
    std::function<LocalTime()> now_;

    // The search by name, with its own jobs.
    std::unique_ptr<NameSearchTool> nameSearch_;
    QAction* nameSearchItem_ = nullptr;

    bool completed_ = false;  // the tables hold a completed scan
    // The attribute filter each list was filled for; none while it is empty.
    std::optional<std::int32_t> largestMask_;
    std::optional<std::int32_t> typesMask_;
    std::optional<std::int32_t> agesMask_;
    std::optional<TypeColours> typeColours_;
    std::size_t mapRoot_ = 0;
    std::uint64_t mapRequest_ = 0;  // the latest drawing asked for; older ones are dropped
    QSize mapAskedSize_;            // the map's size the latest drawing was asked for at
    // The nodes of the coarse map a folder's map first shows: the levels at the top, drawn
    // within a few tens of milliseconds however large the subtree is.
    static constexpr std::size_t CoarseMapNodes = 20000;
    bool choosingFromMap_ = false;

    std::unique_ptr<DuplicatesWindow> duplicates_;
    std::unique_ptr<DuplicateSearchJob> duplicateSearch_;
    RealPlaceMenu* duplicatesMenu_ = nullptr;
    QAction* duplicatesItem_ = nullptr;
    std::uint64_t duplicatesRequest_ = 0;  // the latest search asked for; older ones are dropped
    bool duplicatesSearched_ = false;  // the window shows a search of the tables shown, or one runs
};

}  // namespace qelm
