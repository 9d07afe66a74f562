#include "views/models/FileListModel.h"

#include <array>
#include <utility>

namespace qelm {

namespace {

const std::array<QString, FileListModel::Columns> Headers = {
    QStringLiteral("ファイル名"), QStringLiteral("日付け"), QStringLiteral("ｻｲｽﾞ(Byte)"),
    QStringLiteral("属性")};

}  // namespace

FileListModel::FileListModel(int rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows - 1) {}

void FileListModel::setRows(StringTable rows) {
    beginResetModel();
    texts_ = std::move(rows);
    rows_ = static_cast<int>(texts_.count() / Columns);
    endResetModel();
}

QString FileListModel::cell(int column, int row) const {
    if (column < 0 || column >= Columns || row < 0 || row > rows_) {
        return {};
    }
    if (row == 0) {
        return Headers[static_cast<std::size_t>(column)];
    }
    const std::string_view text = cellBytes(column, row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view FileListModel::cellBytes(int column, int row) const {
    if (column < 0 || column >= Columns || row < 1) {
        return {};
    }
    const auto entry = static_cast<std::size_t>((row - 1) * Columns + column);
    return entry < texts_.count() ? texts_.read(entry) : std::string_view{};
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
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
    return cell(index.column(), index.row() + 1);
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return {};
    }
    return cell(section, 0);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qelm
