#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <memory>

#include "engine/ScanComparison.h"
#include "viewlogic/ChangeOrder.h"

namespace qelm {

/// What a comparison of two scans holds for the window "スキャンの比較": the scan then (the
/// scan now is the one the windows show), the comparison, the order of its rows, and the texts
/// of its header. Made on the pool and handed to the window thread whole.
struct ShownComparison {
    std::unique_ptr<const ScanResult> then;
    std::unique_ptr<const ScanComparison> comparison;
    std::unique_ptr<const ChangeOrder> order;
    std::string rootText;  // the root's name: the drive of the scan now
    std::string header;    // the scans compared and the choices that differ
};

/// The tree of changes: every file and folder of the two scans, each folder's children by the
/// size of their change, largest first, with the columns 名前, 前, 今, 増減, 増減率 and 状態;
/// what did not change may be hidden. The texts cannot be edited.
class ComparisonModel : public QAbstractItemModel {
    Q_OBJECT

  public:
    enum Column {
        NameColumn,
        ThenColumn,
        NowColumn,
        ChangeColumn,
        RateColumn,
        StateColumn,
        Columns
    };

    explicit ComparisonModel(QObject* parent = nullptr);

    /// Shows `shown`; none shows nothing.
    void Show(std::shared_ptr<const ShownComparison> shown);
    const ShownComparison* Shown() const { return shown_.get(); }

    /// Leaves out, or shows again, the entries that did not change.
    void SetHideUnchanged(bool hide);
    bool HideUnchanged() const { return hideUnchanged_; }

    /// The comparison's entry at `index`.
    std::size_t entryOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::shared_ptr<const ShownComparison> shown_;
    bool hideUnchanged_ = false;
};

}  // namespace qelm
