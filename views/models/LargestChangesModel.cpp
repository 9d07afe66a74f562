/*
 * Presents the largest changes between two scans as a sortable table. Show() takes over a finished
 * comparison, and data() hands out the texts already prepared in its rows. Sorting goes by the
 * numbers and moments kept beside those texts, while the base class holds the resulting order of
 * rows.
 */
#include "views/models/LargestChangesModel.h"

#include <cstdint>
#include <string>

#include "views/models/Utf8Text.h"

namespace qelm {

LargestChangesModel::LargestChangesModel(QObject* parent)
    : OrderedTableModel({QStringLiteral("名前"), QStringLiteral("フォルダ"), QStringLiteral("前"),
                         QStringLiteral("今"), QStringLiteral("増減"), QStringLiteral("日付(前)"),
                         QStringLiteral("日付(今)")},
                        parent) {}

// The new list is in place before the order is set up for its length; a null comparison counts as
// an empty list.
void LargestChangesModel::Show(std::shared_ptr<const ShownComparison> shown) {
    beginResetModel();
    shown_ = std::move(shown);
    showInHeldOrder(shown_ ? shown_->largest.size() : 0);
    endResetModel();
}

QVariant LargestChangesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        return column == Then || column == Now || column == Change
                   ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::ToolTipRole) {
        // Only names and folders get a tip, made from the same text the cell displays, so the two
        // cannot differ.
        return column == Name || column == Folder
                   ? QVariant(ToolTipText(data(index, Qt::DisplayRole).toString()))
                   : QVariant();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const ChangedEntryRow& row = rowAt(index.row());
    switch (column) {
        case Name:
            return ShownName(Utf8Text(row.name));
        case Folder:
            return ShownName(Utf8Text(row.folder));
        case Then:
            return Utf8Text(row.then);
        case Now:
            return Utf8Text(row.now);
        case Change:
            return Utf8Text(row.change);
        case DateThen:
            return Utf8Text(row.dateThen);
        case DateNow:
            return Utf8Text(row.dateNow);
        default:
            return {};
    }
}

// Hands the base class two rules that work on positions in `largest`, not on shown rows. Nothing
// happens without a comparison or for a column out of range.
void LargestChangesModel::sort(int column, Qt::SortOrder order) {
    if (!shown_ || column < 0 || column >= Columns) {
        return;
    }
    const std::vector<ChangedEntryRow>& rows = shown_->largest;
    const auto compare = [&rows, column](std::size_t a, std::size_t b) {
        const ChangedEntryRow& ra = rows[a];
        const ChangedEntryRow& rb = rows[b];
        switch (column) {
            case Name:
                return Compare(ra.name, rb.name);
            case Folder:
                return Compare(ra.folder, rb.folder);
            case Then:
                // Compares the byte counts, not the shown texts: as text, "9" would come after
                // "10".
                return Compare(ra.bytesThen, rb.bytesThen);
            case Now:
                return Compare(ra.bytesNow, rb.bytesNow);
            case Change:
                return Compare(ChangeSize(ra.bytesChange), ChangeSize(rb.bytesChange));
            case DateThen:
                return Compare(ra.momentThen, rb.momentThen);
            // The range check above leaves DateNow as the one column for this case.
            default:
                return Compare(ra.momentNow, rb.momentNow);
        }
    };
    // Tells an absent value from a small one. An entry that was in the earlier scan with 0 bytes
    // has a value under Then, while one with inThen unset has none there but may still have one
    // under Now. Dates count as absent when their text is empty.
    const auto missing = [&rows, column](std::size_t row) {
        switch (column) {
            case Then:
                return !rows[row].inThen;
            case Now:
                return !rows[row].inNow;
            case DateThen:
                return rows[row].dateThen.empty();
            case DateNow:
                return rows[row].dateNow.empty();
            default:
                return false;
        }
    };
    showInOrder(compare, order == Qt::DescendingOrder, missing);
}

}  // namespace qelm
