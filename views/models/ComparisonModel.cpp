/*
 * Presents a comparison of two scans as a tree with a single top row, the root entry. Each index
 * carries its entry in the internal id, while the row comes from the change order, so an index can
 * be traced to its entry whatever the current order is. Sorting and hiding go through that order
 * object, which exists only while a comparison is shown; the chosen sort and the hide flag live in
 * the model and are applied again to the next comparison.
 */
#include "views/models/ComparisonModel.h"

#include "views/models/Utf8Text.h"

namespace qelm {

namespace {

// An index's internal id is its entry plus one; 0 is no entry, the root's parent.
quintptr IdOf(std::size_t entry) {
    return static_cast<quintptr>(entry) + 1;
}

}  // namespace

ComparisonModel::ComparisonModel(ListingPool* pool, QObject* parent)
    : QAbstractItemModel(parent), pool_(pool) {}

void ComparisonModel::Show(std::shared_ptr<const ShownComparison> shown) {
    beginResetModel();
    // The order was built on the old comparison, so it goes before the shared pointer that may be
    // the last to hold that comparison.
    order_.reset();
    shown_ = std::move(shown);
    if (shown_) {
        order_ = std::make_unique<ChangeOrder>(*shown_->comparison, pool_);
        order_->SetOrder(sort_, hideUnchanged_);
    }
    endResetModel();
}

void ComparisonModel::SetHideUnchanged(bool hide) {
    if (hide == hideUnchanged_) {
        return;
    }
    beginResetModel();
    hideUnchanged_ = hide;
    // With nothing shown only the flag changes, and the next Show() applies it.
    if (order_) {
        order_->SetOrder(sort_, hideUnchanged_);
    }
    endResetModel();
}

std::size_t ComparisonModel::entryOf(const QModelIndex& index) const {
    return static_cast<std::size_t>(index.internalId() - 1);
}

QModelIndex ComparisonModel::indexOfEntry(std::size_t entry, int column) const {
    // The upper bound check also turns away an entry number kept from a larger comparison.
    if (!shown_ || entry >= shown_->comparison->entryCount()) {
        return {};
    }
    // Each entry from the top down must have its row among its parent's shown rows; looked at
    // without a call for each level of a tree of any depth.
    std::vector<std::size_t> chain;
    for (std::size_t e = entry; e != ScanComparison::Root; e = shown_->comparison->parent(e)) {
        chain.push_back(e);
    }
    for (auto e = chain.rbegin(); e != chain.rend(); ++e) {
        // A hidden entry's row lies at or past its parent's shown count: with 6 of 10 children
        // shown, rows 0 to 5 pass and row 6 gives no index. One hidden ancestor is enough to make
        // the entry unreachable.
        if (order_->rowOf(*e) >= order_->rowCount(shown_->comparison->parent(*e))) {
            return {};
        }
    }
    return createIndex(static_cast<int>(order_->rowOf(entry)), column, IdOf(entry));
}

void ComparisonModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= Columns) {
        return;
    }
    // The column number is used directly as the sort key, so Column and ChangeKey must keep the
    // same order.
    const ChangeSort sort{static_cast<ChangeKey>(column), order == Qt::DescendingOrder};
    if (sort == sort_) {
        return;
    }
    // A layout change rather than a reset, so that views keep their selection and expanded
    // folders. The persistent indexes are collected after this signal, which gives views the
    // chance to save theirs.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    sort_ = sort;
    if (order_) {
        order_->SetOrder(sort_, hideUnchanged_);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // The old index still names its entry after the reordering because the id does not depend
        // on the row. Both lists must stay in step, as they are matched by position.
        after.push_back(indexOfEntry(entryOf(index), index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex ComparisonModel::index(int row, int column, const QModelIndex& parent) const {
    if (!shown_ || row < 0 || column < 0 || column >= Columns || row >= rowCount(parent)) {
        return {};
    }
    if (!parent.isValid()) {
        // The row is 0 here, since rowCount() gives 1 for an invalid parent and larger rows were
        // turned away above.
        return createIndex(row, column, IdOf(ScanComparison::Root));
    }
    const std::size_t entry = order_->entryAt(entryOf(parent), static_cast<std::size_t>(row));
    return createIndex(row, column, IdOf(entry));
}

QModelIndex ComparisonModel::parent(const QModelIndex& child) const {
    if (!shown_ || !child.isValid() || entryOf(child) == ScanComparison::Root) {
        return {};
    }
    const std::size_t parent = shown_->comparison->parent(entryOf(child));
    // Parents are always given in column 0, the only column under which rowCount() reports
    // children.
    return createIndex(static_cast<int>(order_->rowOf(parent)), 0, IdOf(parent));
}

int ComparisonModel::rowCount(const QModelIndex& parent) const {
    if (!shown_) {
        return 0;
    }
    if (!parent.isValid()) {
        return 1;
    }
    if (parent.column() != 0) {
        return 0;
    }
    return static_cast<int>(order_->rowCount(entryOf(parent)));
}

int ComparisonModel::columnCount(const QModelIndex&) const {
    return Columns;
}

QVariant ComparisonModel::data(const QModelIndex& index, int role) const {
    if (!shown_ || !index.isValid()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return index.column() == NameColumn || index.column() == StateColumn
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Other roles leave before the row's texts are made, since views ask for many roles per cell.
    if (role != Qt::DisplayRole) {
        return {};
    }
    const std::size_t entry = entryOf(index);
    const ChangeRowTexts texts = ChangeRowTextsOf(*shown_->comparison, entry);
    switch (index.column()) {
        case NameColumn:
            return ShownName(
                Utf8Text(entry == ScanComparison::Root ? shown_->rootText : texts.name));
        case ThenColumn:
            return Utf8Text(texts.then);
        case NowColumn:
            return Utf8Text(texts.now);
        case ChangeColumn:
            return Utf8Text(texts.change);
        case RateColumn:
            return Utf8Text(texts.rate);
        case StateColumn:
            return Utf8Text(texts.state);
        default:
            return {};
    }
}

QVariant ComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    // The header view asks for this role when a column is first clicked; names and states start
    // ascending, the numeric columns descending.
    if (role == Qt::InitialSortOrderRole) {
        return section == NameColumn || section == StateColumn ? Qt::AscendingOrder
                                                               : Qt::DescendingOrder;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case NameColumn:
            return QStringLiteral("名前");
        case ThenColumn:
            return QStringLiteral("前");
        case NowColumn:
            return QStringLiteral("今");
        case ChangeColumn:
            return QStringLiteral("増減");
        case RateColumn:
            return QStringLiteral("増減率");
        case StateColumn:
            return QStringLiteral("状態");
        default:
            return {};
    }
}

Qt::ItemFlags ComparisonModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qelm
