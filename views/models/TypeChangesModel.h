#pragma once

#include <memory>

#include "views/models/ComparisonModel.h"
#include "views/models/OrderedTableModel.h"

namespace qelm {

/// The change of each file type of a comparison: 種類, the bytes then (前) and now (今) and
/// 増減, by the size of the change until a header click orders the rows by a column.
class TypeChangesModel : public OrderedTableModel {
    Q_OBJECT

  public:
    enum Column { Type, Then, Now, Change, Columns };

    explicit TypeChangesModel(QObject* parent = nullptr);

    /// Shows the file types of `shown`; none shows nothing.
    void Show(std::shared_ptr<const ShownComparison> shown);

    /// The type shown at `row`.
    const TypeChange& rowAt(int row) const { return shown_->types[heldRow(row)]; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Orders the rows by `column`: types by their extensions' bytes, 増減 by the size of the
    /// change, the bytes by their numbers.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    std::shared_ptr<const ShownComparison> shown_;
};

}  // namespace qelm
