#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "engine/ScanState.h"
#include "platform/FileSystem.h"
#include "viewlogic/RealPlace.h"
#include "views/desktop/WindowLayout.h"

class QTableView;

namespace qelm {

class RealPlaceMenu;

class FileListModel;
struct FolderView;

/// Where the user is in the file list: the file row selected (none: -1), and the scroll.
struct FileListPlace {
    int row = -1;
    int scroll = 0;
};

/// The file list window "ファイル": the files of the folder selected in the tree.
class TForm3 : public QWidget {
    Q_OBJECT

  public:
    /// The grid's rows before the first folder is shown, row 0 the header row.
    static constexpr int GridRows = 10000;

    /// The hidden file list window of `owner`, placed by `layout`; sets the `GridRow` of
    /// `options` to the first row below the header.
    TForm3(ViewOptions& options, const WindowLayout& layout, QWidget* owner);

    /// The grid view that fills the window.
    QTableView* StringGrid1() const { return stringGrid1_; }

    /// The grid's texts; row 0 holds the header texts.
    FileListModel* GridCells() const { return gridCells_; }

    /// Shows `view`'s caption and file rows; its rows move into the grid.
    void ShowFolder(FolderView& view);

    /// Shows `caption` with no rows, while the files of the folder it names are read.
    void ShowHeading(const std::string& caption);

    /// Selects the row of file record `fileRecord`, if the folder shown lists it.
    void SelectFile(std::size_t fileRecord);

    /// Where the user is in the file list now.
    FileListPlace Place() const;

    /// Goes back to `place` in the folder shown now: the file row there selected, or the last
    /// one where the list is shorter now, and the scroll.
    void ReturnTo(const FileListPlace& place);

    /// The file records of the rows selected.
    std::vector<std::size_t> ChosenFiles() const;

    /// Gives the file rows a menu that opens the file's folder or copies the file's real path,
    /// read through `fileSystem`; returns it, for more entries.
    RealPlaceMenu& OfferRealPlaces(FileSystem& fileSystem);

  protected:
    /// The name column takes whatever the window grows wider than its placed size.
    void resizeEvent(QResizeEvent* event) override;

  private:
    ViewOptions& options_;
    QSize placedSize_;
    FolderOnDisk shownFolder_;
    std::vector<std::uint32_t> sameNameRanks_;  // of the file rows
    std::vector<std::size_t> fileRecords_;      // of the file rows
    FileListModel* gridCells_;
    QTableView* stringGrid1_;
};

}  // namespace qelm
