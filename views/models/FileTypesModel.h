#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewlogic/FileRanking.h"
#include "views/models/ShareRows.h"
#include "views/models/TableModelBase.h"

namespace qelm {

/// A file type of the whole scan, its extension copied out of the tables.
struct FileTypeRow {
    std::string fileExt;  // empty for files without one
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

/// The rows of `totals`, in their order.
std::vector<FileTypeRow> FileTypeRows(const std::vector<FileTypeTotal>& totals);

/// The text a type is shown by: its extension, "(なし)" for none.
std::string FileTypeText(const std::string& fileExt);

/// The file types of the scan, most bytes first: the type, its file count, its bytes and its
/// share of the bytes of every type listed (a bar and a percentage).
class FileTypesModel : public TableModelBase {
    Q_OBJECT

  public:
    enum Column {
        Type = ShareRow::Label,
        Files = ShareRow::Files,
        Bytes = ShareRow::Bytes,
        Share = ShareRow::Share,
        Columns = ShareRow::Columns
    };

    explicit FileTypesModel(QObject* parent = nullptr);

    void setRows(std::vector<FileTypeRow> rows);

    const FileTypeRow& rowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    int rows() const override { return static_cast<int>(rows_.size()); }

    std::vector<FileTypeRow> rows_;
    std::uint64_t allBytes_ = 0;
};

}  // namespace qelm
