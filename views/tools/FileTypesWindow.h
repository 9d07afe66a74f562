#pragma once

#include <QWidget>
#include <string>

class QTableView;

namespace qelm {

class FileTypesModel;
class RankedFilesTable;

/// The window "ファイルの種類": one row per file type of the last completed scan, and below
/// them the largest files of the type selected.
class FileTypesWindow : public QWidget {
    Q_OBJECT

  public:
    /// The hidden window of `owner`, with the outer rectangle `place`.
    FileTypesWindow(const QRect& place, QWidget* owner);

    QTableView* TypeTable() const { return typeTable_; }
    FileTypesModel* Types() const { return types_; }
    RankedFilesTable* FileTable() const { return fileTable_; }

  signals:
    /// The type of the extension `fileExt` was selected.
    void typeChosen(const std::string& fileExt);

  private:
    FileTypesModel* types_;
    QTableView* typeTable_;
    RankedFilesTable* fileTable_;
};

}  // namespace qelm
