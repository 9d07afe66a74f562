#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <memory>
#include <vector>

#include "engine/ScanComparison.h"
#include "viewlogic/ChangeLists.h"
#include "viewlogic/ChangeOrder.h"

namespace qelm {

/// What a comparison of two scans holds for the window "スキャンの比較": the scan then (the
/// scan now is the one the windows show), the comparison, its largest changes and the change of
/// each file type, and the texts of its header. Made on the pool and handed to the window thread
/// whole; it reads the tables of the scan now, so it is let go of before they change.
struct ShownComparison {
    std::unique_ptr<const ScanResult> then;
    std::unique_ptr<const ScanComparison> comparison;
    std::vector<ChangedEntryRow> largest;  // the largest changes, largest first
    std::vector<TypeChange> types;         // by the size of their change, largest first
    std::string rootText;                  // the root's name: the drive of the scan now
    std::string header;                    // the scans compared and the choices that differ
};

/// The tree of changes: every file and folder of the two scans, with the columns 名前, 前, 今,
/// 増減, 増減率 and 状態, each folder's children by the size of their change, largest first,
/// until sort() orders them by a column; what did not change may be hidden. The texts cannot be
/// edited.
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

    /// A model that orders large folders on the threads of `pool` where one is given.
    explicit ComparisonModel(ListingPool* pool = nullptr, QObject* parent = nullptr);

    /// Shows `shown` in the order chosen last; none shows nothing.
    void Show(std::shared_ptr<const ShownComparison> shown);
    const ShownComparison* Shown() const { return shown_.get(); }

    /// Leaves out, or shows again, the entries that did not change.
    void SetHideUnchanged(bool hide);
    bool HideUnchanged() const { return hideUnchanged_; }

    /// The comparison's entry at `index`.
    std::size_t entryOf(const QModelIndex& index) const;

    /// The row of `entry` in `column`; none where it is hidden.
    QModelIndex indexOfEntry(std::size_t entry, int column = NameColumn) const;

    /// Orders every folder's children by `column` (see ChangeSort); the views' indexes follow
    /// their entries. Each folder is put in order only when it is next reached.
    void sort(int column, Qt::SortOrder order = Qt::DescendingOrder) override;
    ChangeSort Sort() const { return sort_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// The column texts, and the order a first click on a column sorts in: the numbers largest
    /// first, the names in byte order and the states growth first (新規, 増加, 減少, ...).
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    ListingPool* pool_;
    std::shared_ptr<const ShownComparison> shown_;
    std::unique_ptr<ChangeOrder> order_;  // of `shown_`'s comparison, on the window thread
    ChangeSort sort_;
    bool hideUnchanged_ = false;
};

}  // namespace qelm
