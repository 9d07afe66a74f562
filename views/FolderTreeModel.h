#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/FolderTreeSink.h"
#include "engine/ScanState.h"

namespace qelm {

/// The folder tree that the scan builds, as the tree window shows it. Each node keeps its
/// text and the `NodeIndexStore` entry that holds its folder's record number; the texts
/// cannot be edited.
class FolderTreeModel : public QAbstractItemModel, public FolderTreeSink {
    Q_OBJECT

  public:
    /// A tree whose nodes refer to the entries of `state`'s `NodeIndexStore`.
    explicit FolderTreeModel(const ScanState& state, QObject* parent = nullptr);

    // The tree as the scan fills it.
    void RemoveAllNodes() override;
    void AddRootNode(std::string_view text, std::size_t storeEntry) override;
    void AddChildNode(std::size_t parentRecord, std::string_view text,
                      std::size_t storeEntry) override;
    /// The node shows a warning sign, and the reason as its tool tip.
    void MarkUnreadable(std::size_t record, const ListingOutcome& outcome) override;

    /// The `NodeIndexStore` entry of the node at `index`.
    std::size_t storeEntryOf(const QModelIndex& index) const;

    /// The folder record number of the node at `index`, as its store entry holds it.
    std::int32_t recordOf(const QModelIndex& index) const;

    // The tree as the view sees it: one column of node texts.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    static constexpr int NoNode = -1;

    struct Node {
        int parent = NoNode;
        int row = 0;
        std::size_t storeEntry = 0;
        QString text;
        std::vector<int> children;
    };

    void addNode(int parent, std::size_t record, std::string_view text, std::size_t storeEntry);
    const std::vector<int>& childrenOf(int node) const;
    int nodeOf(const QModelIndex& index) const;

    const ScanState& state_;
    const QIcon unreadableIcon_;  // the warning sign of a node that could not be read whole
    std::vector<Node> nodes_;
    std::vector<int> roots_;
    std::vector<int> nodeOfRecord_;
    // Why a node's folder could not be read whole; few nodes have a reason, so it is kept apart.
    std::unordered_map<int, QString> unreadable_;
};

}  // namespace qelm
