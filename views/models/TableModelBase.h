#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <span>
#include <vector>

namespace qelm {

/// The header of `section` among `headers`, as a model of the windows gives it: the text of
/// a column for the display, nothing for rows, other roles or sections past the columns.
QVariant ColumnHeaderData(std::span<const QString> headers, int section,
                          Qt::Orientation orientation, int role);

/// The flags of every item of the windows' models: it can be selected, never edited.
Qt::ItemFlags SelectableItemFlags(const QModelIndex& index);

/// What the windows' table models share: columns fixed at construction with their header
/// texts, items that can be selected but not edited, and rows at the top level only, as many
/// as `rows` gives.
class TableModelBase : public QAbstractTableModel {
    Q_OBJECT

  public:
    int rowCount(const QModelIndex& parent = {}) const final;
    int columnCount(const QModelIndex& parent = {}) const final;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const final;
    Qt::ItemFlags flags(const QModelIndex& index) const final;

  protected:
    /// A table of one column for each of `headers`, in their order.
    TableModelBase(std::vector<QString> headers, QObject* parent);

    /// The rows the table shows now.
    virtual int rows() const = 0;

  private:
    const std::vector<QString> headers_;
};

}  // namespace qelm
