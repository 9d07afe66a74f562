/*
 * Gives the table models their headers, flags and counts, with the number of rows left to the
 * derived class through rows(). The header and flag rules are free functions, which the class only
 * forwards to.
 */
#include "views/models/TableModelBase.h"

#include <utility>

namespace qelm {

QVariant ColumnHeaderData(std::span<const QString> headers, int section,
                          Qt::Orientation orientation, int role) {
    // The sign is checked before the cast to an unsigned type. With four headers, sections 0 to 3
    // have a text and 4 has none.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        static_cast<std::size_t>(section) >= headers.size()) {
        return {};
    }
    return headers[static_cast<std::size_t>(section)];
}

Qt::ItemFlags SelectableItemFlags(const QModelIndex& index) {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

TableModelBase::TableModelBase(std::vector<QString> headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {}

int TableModelBase::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell of the table, and cells have no children.
    return parent.isValid() ? 0 : rows();
}

int TableModelBase::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TableModelBase::headerData(int section, Qt::Orientation orientation, int role) const {
    return ColumnHeaderData(headers_, section, orientation, role);
}

Qt::ItemFlags TableModelBase::flags(const QModelIndex& index) const {
    return SelectableItemFlags(index);
}

}  // namespace qelm
