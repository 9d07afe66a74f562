/*
 * Serves a grid from one flat table of texts, stored row after row. Views count rows from 0 below
 * the header, while cell() and cellBytes() count the header as row 0, so data() adds one when it
 * passes a row on.
 */
#include "views/models/FileListModel.h"

#include <utility>

#include "views/models/Utf8Text.h"

namespace qelm {

FileListModel::FileListModel(int rows, QObject* parent)
    : TableModelBase({QStringLiteral("ファイル名"), QStringLiteral("日付け"),
                      QStringLiteral("ｻｲｽﾞ(Byte)"), QStringLiteral("属性")},
                     parent),
      rows_(rows - 1) {}

void FileListModel::setRows(StringTable rows) {
    beginResetModel();
    texts_ = std::move(rows);
    // Whole rows only: 10 texts at 4 per row give 2 rows.
    rows_ = static_cast<int>(texts_.count() / Columns);
    endResetModel();
}

QString FileListModel::cell(int column, int row) const {
    // Row rows_ is still valid here, because row 0 is the header.
    if (column < 0 || column >= Columns || row < 0 || row > rows_) {
        return {};
    }
    if (row == 0) {
        return headerData(column, Qt::Horizontal).toString();
    }
    const std::string_view text = cellBytes(column, row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view FileListModel::cellBytes(int column, int row) const {
    if (column < 0 || column >= Columns || row < 1) {
        return {};
    }
    // Row 3, column 2 is text (3 - 1) * 4 + 2 = 10.
    const auto entry = static_cast<std::size_t>((row - 1) * Columns + column);
    // Before the first setRows() the grid may have rows but no texts, and those cells read as
    // empty.
    return entry < texts_.count() ? texts_.read(entry) : std::string_view{};
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // The fill in front of the size digits is narrower than a digit in the proportional grid
    // font, so only the cell's right edge lines the sizes up.
    if (role == Qt::TextAlignmentRole && index.column() == SizeColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const QString text = cell(index.column(), index.row() + 1);
    return index.column() == 0 ? ShownName(text) : text;
}

}  // namespace qelm
