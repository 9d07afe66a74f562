#pragma once

#include <QAbstractItemModel>
#include <vector>

#include "viewlogic/DuplicateRows.h"

namespace qelm {

/// The groups of files of equal contents, largest waste first, each opening to its files: name,
/// size, the bytes the group wastes (on its own line), date and folder.
class DuplicatesModel : public QAbstractItemModel {
    Q_OBJECT

  public:
    enum Column { Name, Size, Wasted, Date, Folder, Columns };

    explicit DuplicatesModel(QObject* parent = nullptr);

    /// Shows `groups` in their order.
    void setGroups(std::vector<DuplicateGroupRow> groups);

    /// The file at `index`; none for a group's line.
    const DuplicateFileRow* fileAt(const QModelIndex& index) const;

    int groupCount() const { return static_cast<int>(groups_.size()); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    // A group's line has no group above it; a file's internal id is its group's row + 1.
    static constexpr quintptr GroupLine = 0;

    std::vector<DuplicateGroupRow> groups_;
};

}  // namespace qelm
