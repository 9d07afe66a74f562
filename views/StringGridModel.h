#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace qelm {

/// The cells of a grid of texts whose row 0 is a fixed header row. Rows are counted as the
/// grid counts them: row 0 is the header (the view's horizontal header), rows 1 and on are
/// the model's rows 0 and on.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    /// A grid of `columns` columns and `rows` rows, the header row included, all cells empty.
    StringGridModel(int columns, int rows, QObject* parent = nullptr);

    /// The number of rows, the header row included.
    int gridRowCount() const { return rows_; }

    /// Changes the number of rows (at least the header row); new rows are empty, dropped rows
    /// lose their texts.
    void setGridRowCount(int rows);

    /// The text of a cell; row 0 is the header row.
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);

    // The model as the view sees it: the rows below the header row, the header as headers.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    int columns_;
    int rows_;
    std::vector<QString> cells_;  // row by row, row 0 first
};

}  // namespace qelm
