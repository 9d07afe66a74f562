#pragma once

#include <memory>

#include "views/models/ComparisonModel.h"
#include "views/models/OrderedTableModel.h"

namespace qelm {

/// The largest changes of a comparison among its files and folders: 名前, フォルダ, 前, 今,
/// 増減 and the dates then and now, largest change first until a header click orders the rows
/// by a column.
class LargestChangesModel : public OrderedTableModel {
    Q_OBJECT

  public:
    enum Column { Name, Folder, Then, Now, Change, DateThen, DateNow, Columns };

    explicit LargestChangesModel(QObject* parent = nullptr);

    /// Shows the largest changes of `shown`, largest first; none shows nothing.
    void Show(std::shared_ptr<const ShownComparison> shown);

    /// The row shown at `row`.
    const ChangedEntryRow& rowAt(int row) const { return shown_->largest[heldRow(row)]; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Orders the rows by `column`: names and folders by their bytes, 増減 by the size of the
    /// change, the others by their numbers; rows without a value (前 of what is new, the
    /// root's dates) last either way.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    std::shared_ptr<const ShownComparison> shown_;
};

}  // namespace qelm
