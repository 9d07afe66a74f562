#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ScanState.h"
#include "viewlogic/FileRanking.h"
#include "viewlogic/RealPlace.h"
#include "views/models/TableModelBase.h"

namespace qelm {

/// A row of a list of files drawn from the whole scan, its texts copied out of the tables.
struct RankedFileRow {
    std::string name;  // `FileName`
    std::string size;  // the bytes, digits grouped
    std::string date;  // `FileDate`
    // The packed last-write time, read unsigned: it orders the dates, whose texts have
    // two-digit years, as the moments they stand for.
    std::uint32_t moment = 0;
    std::string attr;    // the attribute letters of the file list
    std::string folder;  // `FileFolder`
    std::uint64_t bytes = 0;
    std::size_t fileRecord = 0;
    std::size_t folderRecord = 0;
    PlaceOnDisk place;  // for the file list's menu
};

/// The rows of `files`, in their order, read from `state`'s tables; `folders` finds each
/// file's folder record.
std::vector<RankedFileRow> RankedFileRows(const ScanResult& result,
                                          const std::vector<RankedFile>& files,
                                          const FileFolderIndex& folders);

/// A list of files of the whole scan: name, size, date, attributes and folder. It keeps the
/// order it was given until a header click orders it by a column.
class RankedFilesModel : public TableModelBase {
    Q_OBJECT

  public:
    enum Column { Name, Size, Date, Attr, Folder, Columns };

    explicit RankedFilesModel(QObject* parent = nullptr);

    /// Shows `rows` in their order.
    void setRows(std::vector<RankedFileRow> rows);

    /// The row shown at `row`.
    const RankedFileRow& rowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Orders the rows by `column`: sizes by their bytes, dates by their moments, the other
    /// columns by their texts' bytes; equal ones keep the order they were given in.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    int rows() const override { return static_cast<int>(rows_.size()); }

    std::vector<RankedFileRow> rows_;
    std::vector<std::size_t> given_;  // of each row shown, its place in the order given
};

}  // namespace qelm
