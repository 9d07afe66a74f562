/*
 * Shows how the bytes of each file type changed between two scans. Show takes a share in the
 * comparison and lists its types as they are held; data and sort both read from it through the
 * base class's order of rows. The comparison itself is never changed by a sort.
 */
#include "views/models/TypeChangesModel.h"

#include "engine/TextFormat.h"
#include "views/models/FileTypesModel.h"
#include "views/models/Utf8Text.h"

namespace qelm {

TypeChangesModel::TypeChangesModel(QObject* parent)
    : OrderedTableModel({QStringLiteral("種類"), QStringLiteral("前"), QStringLiteral("今"),
                         QStringLiteral("増減")},
                        parent) {}

void TypeChangesModel::Show(std::shared_ptr<const ShownComparison> shown) {
    beginResetModel();
    shown_ = std::move(shown);
    // Counts from the member, since `shown` has been moved from. Without a comparison the table
    // has no rows, so no valid index leads rowAt to the null pointer.
    showInHeldOrder(shown_ ? shown_->types.size() : 0);
    endResetModel();
}

QVariant TypeChangesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return index.column() == Type ? QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const TypeChange& row = rowAt(index.row());
    switch (index.column()) {
        case Type:
            return ShownName(Utf8Text(FileTypeText(row.fileExt)));
        case Then:
            return Utf8Text(FormatThousandsOrZero(row.bytesThen));
        case Now:
            return Utf8Text(FormatThousandsOrZero(row.bytesNow));
        case Change:
            return Utf8Text(ChangeText(row.change()));
        default:
            return {};
    }
}

void TypeChangesModel::sort(int column, Qt::SortOrder order) {
    // The comparison is read just below, so a header click on an empty model has to end here.
    if (!shown_ || column < 0 || column >= Columns) {
        return;
    }
    const std::vector<TypeChange>& rows = shown_->types;
    // The comparison gets held row numbers, which index `types` directly. The reference to the
    // rows is used only during this call.
    showInOrder(
        [&rows, column](std::size_t a, std::size_t b) {
            const TypeChange& ra = rows[a];
            const TypeChange& rb = rows[b];
            switch (column) {
                case Type:
                    return Compare(ra.fileExt, rb.fileExt);
                case Then:
                    return Compare(ra.bytesThen, rb.bytesThen);
                case Now:
                    return Compare(ra.bytesNow, rb.bytesNow);
                default:
                    // Only Change gets here, as the column's range was checked above.
                    return Compare(ChangeSize(ra.change()), ChangeSize(rb.change()));
            }
        },
        order == Qt::DescendingOrder);
}

}  // namespace qelm
