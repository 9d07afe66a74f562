/*
 * Keeps the folder tree in one flat vector, whose positions serve as node numbers, and answers the
 * view from it. The scan's calls append nodes one at a time, and each model index carries its
 * node's number as internal id, so text, row and parent are found without a search.
 * `nodeOfRecord_` leads from a folder's record number to its node. Children and unreadable marks
 * find their place through it, so a folder must be added before either.
 */
#include "views/FolderTreeModel.h"

#include <QApplication>
#include <QStyle>

#include "views/UnreadableReason.h"

namespace qelm {

FolderTreeModel::FolderTreeModel(const ScanState& state, QObject* parent)
    : QAbstractItemModel(parent),
      state_(state),
      unreadableIcon_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)) {}

// All four containers are emptied together, since they hold or are keyed by node numbers, which
// start again at 0.
void FolderTreeModel::RemoveAllNodes() {
    beginResetModel();
    nodes_.clear();
    roots_.clear();
    nodeOfRecord_.clear();
    unreadable_.clear();
    endResetModel();
}

// A root is entered as record 0, whatever its store entry holds, so children of record 0 hang
// under the root added last.
void FolderTreeModel::AddRootNode(std::string_view text, std::size_t storeEntry) {
    addNode(NoNode, 0, text, storeEntry);
}

void FolderTreeModel::AddChildNode(std::size_t parentRecord, std::string_view text,
                                   std::size_t storeEntry) {
    const auto record = static_cast<std::size_t>(state_.NodeIndexStore[storeEntry]);
    addNode(nodeOfRecord_.at(parentRecord), record, text, storeEntry);
}

void FolderTreeModel::MarkUnreadable(std::size_t record, const ListingOutcome& outcome) {
    const int node = nodeOfRecord_.at(record);
    unreadable_[node] = UnreadableReason(outcome);
    const QModelIndex index = createIndex(nodes_[node].row, 0, static_cast<quintptr>(node));
    emit dataChanged(index, index, {Qt::DecorationRole, Qt::ToolTipRole});
}

void FolderTreeModel::addNode(int parent, std::size_t record, std::string_view text,
                              std::size_t storeEntry) {
    const int node = static_cast<int>(nodes_.size());
    const int row = static_cast<int>(childrenOf(parent).size());
    const QModelIndex parentIndex =
        parent == NoNode ? QModelIndex()
                         : createIndex(nodes_[parent].row, 0, static_cast<quintptr>(parent));
    // Qt must be told of the new row before the vectors change. The row is the number of siblings
    // so far, so a fourth child gets row 3; nodes are only appended, so it stays right until the
    // tree is emptied.
    beginInsertRows(parentIndex, row, row);
    nodes_.push_back({parent,
                      row,
                      storeEntry,
                      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                      {}});
    (parent == NoNode ? roots_ : nodes_[parent].children).push_back(node);
    // Grows on demand: if record 5 follows record 0, the vector gets six entries, and 1 to 4 hold
    // `NoNode` until their nodes come.
    if (nodeOfRecord_.size() <= record) {
        nodeOfRecord_.resize(record + 1, NoNode);
    }
    nodeOfRecord_[record] = node;
    endInsertRows();
}

const std::vector<int>& FolderTreeModel::childrenOf(int node) const {
    return node == NoNode ? roots_ : nodes_[node].children;
}

int FolderTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<int>(index.internalId()) : NoNode;
}

std::size_t FolderTreeModel::storeEntryOf(const QModelIndex& index) const {
    return nodes_.at(nodeOf(index)).storeEntry;
}

std::int32_t FolderTreeModel::recordOf(const QModelIndex& index) const {
    return state_.NodeIndexStore.at(storeEntryOf(index));
}

// An invalid parent index stands for the level above the roots: `nodeOf` turns it into `NoNode`,
// for which `childrenOf` gives `roots_`.
QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const std::vector<int>& children = childrenOf(nodeOf(parent));
    if (column != 0 || row < 0 || row >= static_cast<int>(children.size())) {
        return {};
    }
    return createIndex(row, 0, static_cast<quintptr>(children[row]));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    const int node = nodeOf(child);
    if (node == NoNode || nodes_[node].parent == NoNode) {
        return {};
    }
    const int parent = nodes_[node].parent;
    return createIndex(nodes_[parent].row, 0, static_cast<quintptr>(parent));
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) {
        return 0;
    }
    return static_cast<int>(childrenOf(nodeOf(parent)).size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int node = nodeOf(index);
    if (role == Qt::DisplayRole) {
        return nodes_[node].text;
    }
    if (role != Qt::ToolTipRole && role != Qt::DecorationRole) {
        return {};
    }
    const auto reason = unreadable_.find(node);
    // An empty reason counts as none, so such a node shows neither sign nor tip.
    if (reason == unreadable_.end() || reason->second.isEmpty()) {
        return {};
    }
    return role == Qt::ToolTipRole ? QVariant(reason->second) : QVariant(unreadableIcon_);
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qelm
