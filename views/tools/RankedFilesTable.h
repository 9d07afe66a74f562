#pragma once

#include <QTableView>
#include <cstddef>

#include "platform/FileSystem.h"

namespace qelm {

class RealPlaceMenu;

class RankedFilesModel;

/// The table of a list of files of the whole scan, largest first until a header click orders
/// it by that column. Selecting a row tells which file it is; its menu is the file list's.
class RankedFilesTable : public QTableView {
    Q_OBJECT

  public:
    explicit RankedFilesTable(QWidget* parent = nullptr);

    RankedFilesModel* Files() const { return files_; }

    /// Gives the rows the file list's menu, read through `fileSystem`; returns it, for more
    /// entries.
    RealPlaceMenu& OfferRealPlaces(FileSystem& fileSystem);

    /// The file records of the rows selected.
    std::vector<std::size_t> ChosenFiles() const;

    /// Shows the size column as the order of the rows, as they come largest first.
    void ShowSizeOrder();

  signals:
    /// The row of file record `fileRecord` of folder record `folderRecord` was selected.
    void fileChosen(std::size_t folderRecord, std::size_t fileRecord);

  private:
    RankedFilesModel* files_;
};

}  // namespace qelm
