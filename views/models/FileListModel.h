#pragma once

#include <QString>
#include <string_view>

#include "engine/StringTable.h"
#include "viewlogic/FolderView.h"
#include "views/models/TableModelBase.h"

namespace qelm {

/// The file grid's texts: a fixed header row ("ファイル名", "日付け", "ｻｲｽﾞ(Byte)", "属性") and
/// the rows of the folder last shown. The model keeps its own copy of every text, so it shows
/// the same rows while a scan rebuilds the tables.
class FileListModel : public TableModelBase {
    Q_OBJECT

  public:
    static constexpr int Columns = static_cast<int>(FolderView::GridColumns);
    /// The size column, whose cells sit at their right edge.
    static constexpr int SizeColumn = 2;

    /// A grid of `rows` rows, the header row included, all empty below the header.
    explicit FileListModel(int rows, QObject* parent = nullptr);

    /// Puts `rows` (4 texts per row, UTF-8) in place of every row below the header.
    void setRows(StringTable rows);

    /// The number of rows, the header row included.
    int gridRowCount() const { return rowCount() + 1; }

    /// The text of a cell, row 0 being the header row.
    QString cell(int column, int row) const;

    /// The bytes of a cell below the header row as they were put in (UTF-8, or the file
    /// system's own bytes of a name that is not); empty past the rows.
    std::string_view cellBytes(int column, int row) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    int rows() const override { return rows_; }

    int rows_;  // below the header; those past the texts are empty
    StringTable texts_;
};

}  // namespace qelm
