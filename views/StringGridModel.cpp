/*
 * Keeps a grid of texts in one vector and shows it to Qt views as a table, with grid row 0 as the
 * header. Grid row numbers are one higher than model row numbers, so each method that crosses
 * between the two shifts by one.
 */
#include "views/StringGridModel.h"

#include <algorithm>

namespace qelm {

StringGridModel::StringGridModel(int columns, int rows, QObject* parent)
    : QAbstractTableModel(parent),
      columns_(columns),
      rows_(rows),
      cells_(static_cast<std::size_t>(columns) * rows) {}

void StringGridModel::setGridRowCount(int rows) {
    rows = std::max(rows, 1);  // the header row stays
    if (rows == rows_) {
        return;
    }
    // Going from 3 to 5 grid rows inserts model rows 2 to 3; going back removes the same two. Qt
    // needs the range announced before the count or the cells change.
    if (rows > rows_) {
        beginInsertRows({}, rows_ - 1, rows - 2);
    } else {
        beginRemoveRows({}, rows - 1, rows_ - 2);
    }
    const bool growing = rows > rows_;
    rows_ = rows;
    // Cells lie row by row, so resizing adds or drops whole rows at the end and the others keep
    // their places.
    cells_.resize(static_cast<std::size_t>(columns_) * rows);
    if (growing) {
        endInsertRows();
    } else {
        endRemoveRows();
    }
}

QString StringGridModel::cell(int column, int row) const {
    return cells_.at(static_cast<std::size_t>(row) * columns_ + column);
}

void StringGridModel::setCell(int column, int row, const QString& text) {
    QString& stored = cells_.at(static_cast<std::size_t>(row) * columns_ + column);
    // Clearing rows that are already empty is the common case; it changes nothing to show.
    if (stored == text) {
        return;
    }
    stored = text;
    // The header row has no model index, so its change goes out as a header signal.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    } else {
        const QModelIndex changed = index(row - 1, column);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : rows_ - 1;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return cell(index.column(), index.row() + 1);
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= columns_) {
        return {};
    }
    return cell(section, 0);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qelm
