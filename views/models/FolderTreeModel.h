#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/FolderTreeSink.h"
#include "engine/ScanState.h"
#include "engine/StringTable.h"
#include "viewlogic/SpaceTotals.h"

namespace qelm {

/// The folder tree that the scan builds, as the tree window shows it. Each node keeps its
/// text and the `NodeIndexStore` entry that holds its folder's record number; the texts
/// cannot be edited. Once the scan's totals are given, the columns after the name show each
/// folder's subtree size, its share of its parent's and its file count, and the children of
/// every node can be ordered by any of them.
class FolderTreeModel : public QAbstractItemModel, public FolderTreeSink {
    Q_OBJECT

  public:
    /// A tree whose nodes refer to the entries of `state`'s `NodeIndexStore`.
    explicit FolderTreeModel(const ScanResult& result, QObject* parent = nullptr);

    // The tree as the scan fills it.
    void RemoveAllNodes() override;
    void AddRootNode(std::string_view text, std::size_t storeEntry) override;
    void AddChildNode(std::size_t parentRecord, std::string_view text,
                      std::size_t storeEntry) override;
    /// The node shows a warning sign, and the reason as its tool tip.
    void MarkUnreadable(std::size_t record, const ListingOutcome& outcome) override;
    /// The node shows a sign of its own, and that it was left out as its tool tip.
    void MarkExcluded(std::size_t record) override;

    /// The `NodeIndexStore` entry of the node at `index`.
    std::size_t storeEntryOf(const QModelIndex& index) const;

    /// The folder record number of the node at `index`, as its store entry holds it.
    std::int32_t recordOf(const QModelIndex& index) const;

    /// The node of folder record `record`, in column 0; none for a record without a node.
    QModelIndex indexOfRecord(std::size_t record) const;

    /// The columns: the folder name, then the subtree's size, its share of the parent's
    /// subtree, and its file count.
    enum Column { NameColumn, SizeColumn, ShareColumn, FilesColumn, Columns };
    /// The column the user may add after them: when anything below the folder last changed.
    static constexpr int NewestColumn = Columns;

    /// Shows `byRecord`, the subtree totals of every folder record, in the columns after the
    /// name. Without them (from the start of every scan on) the tree has the name column only.
    void SetTotals(std::vector<SubtreeTotals> byRecord);
    bool HasTotals() const { return !totals_.empty(); }

    /// The largest of each total over the tree (size, files, folders): the roots' (every
    /// folder lies in a root's subtree), found without a look at any other node. Zero without
    /// totals.
    SubtreeTotals LargestTotals() const;

    /// Gives `byRecord`, the newest last-write time below every folder record (packed DOS
    /// dates and times), which the column "最終更新" shows once it is chosen.
    void SetNewestChanges(std::vector<std::int32_t> byRecord);
    /// Adds the column "最終更新" after the totals' columns, or takes it away. The choice holds
    /// from scan to scan; the column is there while the tree has its totals and these times.
    void ShowNewestColumn(bool shown);
    bool NewestColumnChosen() const { return newestChosen_; }

    /// Orders the children of every node by `column`, largest first and equal ones in name
    /// order; the name column gives back the order of the scan. Without totals only the name
    /// order is kept.
    void SortBy(int column);
    int SortColumn() const { return sortColumn_; }

    /// Orders by `column` now where the tree has its totals, else as soon as they come: a new
    /// scan that follows a change keeps the order the user chose.
    void SortOnceTotalsCome(int column);

    // The tree as the view sees it: the node texts and the totals' columns.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    /// The totals were given or taken away.
    void totalsChanged();

  private:
    static constexpr int NoNode = -1;

    struct Node {
        int parent = NoNode;
        int row = 0;
        std::size_t storeEntry = 0;
        std::pmr::vector<int> children;
        // The sort its children are in: they are ordered when they are first needed after a
        // new sort, so that a sort costs only the nodes the view goes through.
        std::uint32_t ordered = 0;
    };

    void addNode(int parent, std::size_t record, std::string_view text, std::size_t storeEntry);
    const std::pmr::vector<int>& childrenOf(int node) const;
    int nodeOf(const QModelIndex& index) const;
    std::size_t recordOfNode(int node) const;
    QVariant totalsData(int node, int column, int role) const;
    /// The columns the tree has with or without its totals and the newest times.
    int columnsWith(bool totals, bool newest) const;
    bool hasNewestColumn() const { return columnCount() > Columns; }
    /// Puts the children of `node` in the order of the current sort, if they are not yet.
    void ensureOrdered(int node) const;
    /// The index of `node` in `column`, its row in the current sort.
    QModelIndex indexOfNode(int node, int column) const;

    const ScanResult& result_;
    const QIcon unreadableIcon_;  // the warning sign of a node that could not be read whole
    const QIcon excludedIcon_;    // the sign of a node the patterns left out
    // The lists of children and the names of a tree of millions of folders lie in a few large
    // blocks, given back at once when the tree is emptied: freed one by one, they would hold
    // the window thread and then the allocator for a while.
    std::pmr::monotonic_buffer_resource childLists_;
    StringTable names_;  // entry n: the text of node n
    // A node's children are sorted in place when the view first reaches them, from const
    // functions.
    mutable std::vector<Node> nodes_;
    std::pmr::vector<int> roots_{&childLists_};
    std::vector<int> nodeOfRecord_;
    // Why a node's folder could not be read whole; few nodes have a reason, so it is kept apart.
    std::unordered_map<int, QString> unreadable_;
    std::unordered_set<int> excluded_;   // the nodes the patterns left out
    std::vector<SubtreeTotals> totals_;  // by record; empty before the roll-up
    std::vector<std::int32_t> newest_;   // by record; empty until given
    bool newestChosen_ = false;
    int sortColumn_ = NameColumn;
    int sortWanted_ = NameColumn;   // the order to take once the totals come
    std::uint32_t sortNumber_ = 0;  // one more for every sort
};

}  // namespace qelm
