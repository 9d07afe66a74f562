/*
 * Serves a folder tree to a Qt view from one flat vector of nodes, which the scan fills through
 * the sink calls and the view reads through index(), parent() and data(). A node is known by its
 * number; its store entry leads to its folder record, and the record to its totals and newest
 * time. The columns follow from the data given so far, so a change that adds or removes some is
 * announced before the data is touched. SortBy() mainly raises a number; a list of children is put
 * in order when a lookup next reaches it.
 */
#include "views/models/FolderTreeModel.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <array>
#include <utility>

#include "engine/TextFormat.h"
#include "views/widgets/ShareBarDelegate.h"

#include "views/models/TableModelBase.h"
#include "views/models/UnreadableReason.h"
#include "views/models/Utf8Text.h"

namespace qelm {

namespace {

const std::array<QString, FolderTreeModel::Columns + 1> Headers = {
    QStringLiteral("フォールダ"), QStringLiteral("サイズ"), QStringLiteral("割合"),
    QStringLiteral("ﾌｧｲﾙ数"), QStringLiteral("最終更新")};

// An index's id is its node number scrambled by an odd multiplier (undone by its inverse):
// the toolkit hashes persistent indexes by row plus id, and plain node numbers would give
// the nodes of a large tree so many alike hashes that a sort with most of it open took
// minutes to move them.
constexpr quintptr Scramble = 0x9E3779B97F4A7C15u;
constexpr quintptr Unscramble = 0xF1DE83E19937733Du;
// Unsigned multiplication wraps, so multiplying by the inverse gives back the exact node number.
// The build stops if one constant is changed without the other.
static_assert(Scramble * Unscramble == 1);

const QString ExcludedFolderTip =
    QStringLiteral("このフォルダーは除外するパターンに合うため、中身を調べていません");

quintptr IdOfNode(int node) {
    return static_cast<quintptr>(node) * Scramble;
}

}  // namespace

// The scan result is held by reference and read on later calls, so it must outlive the model. The
// icons come from the application's style, so the QApplication must exist by now.
FolderTreeModel::FolderTreeModel(const ScanResult& result, QObject* parent)
    : QAbstractItemModel(parent),
      result_(result),
      unreadableIcon_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)),
      excludedIcon_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)) {}

// Empties the tree for a new scan. The order matters: the child lists and the root list must let
// go of their memory before childLists_ is released. A mere clear() of roots_ would keep its old
// capacity, which would then point into a released block.
void FolderTreeModel::RemoveAllNodes() {
    beginResetModel();
    nodes_ = {};
    roots_ = std::pmr::vector<int>(&childLists_);
    childLists_.release();
    names_.clear();
    nodeOfRecord_.clear();
    unreadable_.clear();
    excluded_.clear();
    // Read before the totals are cleared; the signal itself waits until the reset is over, so that
    // its receivers find a complete, empty model.
    const bool hadTotals = HasTotals();
    totals_.clear();
    newest_.clear();
    sortColumn_ = NameColumn;
    // A wanted order is dropped here as well, so SortOnceTotalsCome() has to be called after the
    // tree is emptied, not before.
    sortWanted_ = NameColumn;
    sortNumber_ = 0;
    endResetModel();
    if (hadTotals) {
        emit totalsChanged();
    }
}

// A root is entered under record 0, so children added with parent record 0 go below the root added
// last.
void FolderTreeModel::AddRootNode(std::string_view text, std::size_t storeEntry) {
    addNode(NoNode, 0, text, storeEntry);
}

// The parent must have been added before its children, and the store entry must already hold the
// child's record number. A parent record beyond the table makes at() throw.
void FolderTreeModel::AddChildNode(std::size_t parentRecord, std::string_view text,
                                   std::size_t storeEntry) {
    const auto record = static_cast<std::size_t>(result_.NodeIndexStore[storeEntry]);
    addNode(nodeOfRecord_.at(parentRecord), record, text, storeEntry);
}

void FolderTreeModel::MarkUnreadable(std::size_t record, const ListingOutcome& outcome) {
    const int node = nodeOfRecord_.at(record);
    unreadable_[node] = UnreadableReason(outcome);
    // The stored row is used without ensureOrdered(), which is right while the parent's children
    // still stand in the order they were added.
    const QModelIndex index = createIndex(nodes_[node].row, 0, IdOfNode(node));
    emit dataChanged(index, index, {Qt::DecorationRole, Qt::ToolTipRole});
}

void FolderTreeModel::MarkExcluded(std::size_t record) {
    const int node = nodeOfRecord_.at(record);
    excluded_.insert(node);
    const QModelIndex index = createIndex(nodes_[node].row, 0, IdOfNode(node));
    emit dataChanged(index, index, {Qt::DecorationRole, Qt::ToolTipRole});
}

// Appends a node as the last child of its parent. Its number is the size of nodes_ beforehand, and
// its name is appended in the same step, so entry n of names_ stays the text of node n; the two
// must grow together.
void FolderTreeModel::addNode(int parent, std::size_t record, std::string_view text,
                              std::size_t storeEntry) {
    const int node = static_cast<int>(nodes_.size());
    const int row = static_cast<int>(childrenOf(parent).size());
    const QModelIndex parentIndex =
        parent == NoNode ? QModelIndex() : createIndex(nodes_[parent].row, 0, IdOfNode(parent));
    beginInsertRows(parentIndex, row, row);
    // The push may move all nodes, so the parent's child list is looked up again afterwards
    // instead of being kept by reference. The new, empty list counts as ordered under the current
    // sort.
    nodes_.push_back({parent, row, storeEntry, std::pmr::vector<int>(&childLists_), sortNumber_});
    names_.append(text);
    (parent == NoNode ? roots_ : nodes_[parent].children).push_back(node);
    // Records that are skipped get NoNode, which indexOfRecord() reports as an invalid index. If
    // record 5 follows record 0, the table grows to 6 entries and 1 to 4 stay NoNode.
    if (nodeOfRecord_.size() <= record) {
        nodeOfRecord_.resize(record + 1, NoNode);
    }
    nodeOfRecord_[record] = node;
    endInsertRows();
}

const std::pmr::vector<int>& FolderTreeModel::childrenOf(int node) const {
    return node == NoNode ? roots_ : nodes_[node].children;
}

// An invalid index stands for the unseen parent of the roots and becomes NoNode, which
// childrenOf() answers with the root list.
int FolderTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<int>(index.internalId() * Unscramble) : NoNode;
}

// Throws for an invalid index: NoNode turns into a huge unsigned position that at() rejects.
std::size_t FolderTreeModel::storeEntryOf(const QModelIndex& index) const {
    return nodes_.at(nodeOf(index)).storeEntry;
}

std::int32_t FolderTreeModel::recordOf(const QModelIndex& index) const {
    return result_.NodeIndexStore.at(storeEntryOf(index));
}

std::size_t FolderTreeModel::recordOfNode(int node) const {
    return static_cast<std::size_t>(result_.NodeIndexStore[nodes_[node].storeEntry]);
}

QModelIndex FolderTreeModel::indexOfRecord(std::size_t record) const {
    if (record >= nodeOfRecord_.size() || nodeOfRecord_[record] == NoNode) {
        return {};
    }
    return indexOfNode(nodeOfRecord_[record], NameColumn);
}

QModelIndex FolderTreeModel::indexOfNode(int node, int column) const {
    // The rows of the nodes above it first, from the top down, without a call for each level
    // of a tree of any depth.
    std::vector<int> above;
    for (int parent = nodes_[node].parent; parent != NoNode; parent = nodes_[parent].parent) {
        above.push_back(parent);
    }
    // The direct parent comes last, and its pass makes the node's own row valid. For a node below
    // A below root R, the children of R are ordered first, then those of A. The roots themselves
    // are not sorted and keep their rows.
    for (auto parent = above.rbegin(); parent != above.rend(); ++parent) {
        ensureOrdered(*parent);
    }
    return createIndex(nodes_[node].row, column, IdOfNode(node));
}

// Does the sorting that SortBy() put off, for one list of children. A list whose number equals
// sortNumber_ is already in order, so repeated lookups cost one comparison.
void FolderTreeModel::ensureOrdered(int node) const {
    Node& n = nodes_[node];
    if (n.ordered == sortNumber_) {
        return;
    }
    n.ordered = sortNumber_;
    // Nodes are made in record order, which is name order within one parent.
    const auto key = [this](int child) -> std::uint64_t {
        const std::size_t record = recordOfNode(child);
        if (sortColumn_ == NewestColumn) {
            // A packed time with its top bit set is negative as a signed number; the cast makes it
            // count as a late time instead of one before zero.
            return static_cast<std::uint32_t>(newest_[record]);  // the order of DOS times
        }
        const SubtreeTotals& totals = totals_[record];
        // The share column sorts by bytes too: siblings are measured against the same parent, so
        // both orders agree.
        return sortColumn_ == FilesColumn ? totals.files : totals.bytes;
    };
    if (sortColumn_ == NameColumn || totals_.empty()) {
        std::sort(n.children.begin(), n.children.end());
    } else {
        // Equal keys fall back to the node number, which gives std::sort one definite result.
        // Children 4, 7 and 9 with 10, 30 and 10 bytes come out as 7, 4, 9 and get rows 0, 1, 2.
        std::sort(n.children.begin(), n.children.end(), [&key](int a, int b) {
            const std::uint64_t ka = key(a);
            const std::uint64_t kb = key(b);
            return ka != kb ? ka > kb : a < b;
        });
    }
    for (std::size_t row = 0; row < n.children.size(); ++row) {
        nodes_[n.children[row]].row = static_cast<int>(row);
    }
}

// An empty vector is ignored and does not take totals away; RemoveAllNodes() does that.
void FolderTreeModel::SetTotals(std::vector<SubtreeTotals> byRecord) {
    if (byRecord.empty()) {
        return;
    }
    // Without totals the tree has the name column alone, as the scan builds it.
    if (totals_.empty()) {
        // columnCount() depends on totals_, so the insertion is announced before the move. The
        // last new column is 3, or 4 when the newest times are both given and chosen.
        beginInsertColumns({}, SizeColumn, columnsWith(true, !newest_.empty()) - 1);
        totals_ = std::move(byRecord);
        endInsertColumns();
        // Sorting waits for the columns to exist, since SortBy() refuses a column beyond
        // columnCount(). The wish is used up either way, so one for NewestColumn takes effect only
        // if the times were given before the totals.
        if (const int wanted = std::exchange(sortWanted_, NameColumn); wanted != NameColumn) {
            SortBy(wanted);
        }
    } else {
        totals_ = std::move(byRecord);
        if (!roots_.empty()) {
            emit dataChanged(index(0, SizeColumn), index(0, FilesColumn));
        }
    }
    emit totalsChanged();
}

// Each maximum is taken on its own, so they may come from different roots: 10 bytes in 5 files and
// 20 bytes in 3 files give 20 bytes and 5 files.
SubtreeTotals FolderTreeModel::LargestTotals() const {
    SubtreeTotals largest;
    if (totals_.empty()) {
        return largest;
    }
    for (const int root : roots_) {
        const SubtreeTotals& totals = totals_[recordOfNode(root)];
        largest.bytes = std::max(largest.bytes, totals.bytes);
        largest.files = std::max(largest.files, totals.files);
        largest.folders = std::max(largest.folders, totals.folders);
    }
    return largest;
}

void FolderTreeModel::SetNewestChanges(std::vector<std::int32_t> byRecord) {
    if (byRecord.empty()) {
        return;
    }
    // True only when totals are there, the column is chosen and no times were held yet. It must be
    // worked out before newest_ is filled, as columnCount() reads it.
    const bool added = columnsWith(HasTotals(), true) > columnCount();
    if (added) {
        beginInsertColumns({}, NewestColumn, NewestColumn);
    }
    const bool had = !newest_.empty();
    newest_ = std::move(byRecord);
    if (added) {
        endInsertColumns();
    } else if (had && hasNewestColumn() && !roots_.empty()) {
        emit dataChanged(index(0, NewestColumn), index(0, NewestColumn));
    }
}

void FolderTreeModel::ShowNewestColumn(bool shown) {
    if (shown == newestChosen_) {
        return;
    }
    // The sort is given up while the column still exists; otherwise sortColumn_ would name a
    // column that is gone.
    if (!shown && sortColumn_ == NewestColumn) {
        SortBy(NameColumn);
    }
    const int before = columnCount();
    // Without totals or times the count stays as it is, and the choice is merely remembered until
    // both are there.
    const int after = HasTotals() && !newest_.empty() ? (shown ? Columns + 1 : Columns) : before;
    if (after > before) {
        beginInsertColumns({}, NewestColumn, NewestColumn);
    } else if (after < before) {
        beginRemoveColumns({}, NewestColumn, NewestColumn);
    }
    newestChosen_ = shown;
    if (after > before) {
        endInsertColumns();
    } else if (after < before) {
        endRemoveColumns();
    }
    emit totalsChanged();
}

// Gives 1, 4 or 5 columns. The state comes in as arguments so that callers can ask about one that
// is about to begin.
int FolderTreeModel::columnsWith(bool totals, bool newest) const {
    if (!totals) {
        return 1;
    }
    return newest && newestChosen_ ? Columns + 1 : Columns;
}

void FolderTreeModel::SortOnceTotalsCome(int column) {
    if (HasTotals()) {
        SortBy(column);
    } else {
        sortWanted_ = column;
    }
}

void FolderTreeModel::SortBy(int column) {
    if (column < NameColumn || column >= columnCount() ||
        (totals_.empty() && column != NameColumn)) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    sortColumn_ = column;
    // Makes the order of every child list out of date at once, without touching the lists.
    ++sortNumber_;
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // The node number in an index outlives the sort and only its row changes, so each old
        // index is rebuilt from its node. Both lists must match position by position.
        after.push_back(indexOfNode(nodeOf(index), index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const int parentNode = nodeOf(parent);
    const std::pmr::vector<int>& children = childrenOf(parentNode);
    if (column < 0 || column >= columnCount() || row < 0 ||
        row >= static_cast<int>(children.size())) {
        return {};
    }
    if (parentNode != NoNode) {
        // Sorts in place, so the reference `children` stays good and the line below reads the new
        // order.
        ensureOrdered(parentNode);
    }
    return createIndex(row, column, IdOfNode(children[row]));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    const int node = nodeOf(child);
    if (node == NoNode || nodes_[node].parent == NoNode) {
        return {};
    }
    return indexOfNode(nodes_[node].parent, NameColumn);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    // Only the first column has children. An invalid index has column -1 and passes, giving the
    // number of roots.
    if (parent.column() > 0) {
        return 0;
    }
    return static_cast<int>(childrenOf(nodeOf(parent)).size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const {
    return columnsWith(HasTotals(), !newest_.empty());
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int node = nodeOf(index);
    if (index.column() != NameColumn) {
        return totalsData(node, index.column(), role);
    }
    if (role == Qt::DisplayRole) {
        return ShownName(Utf8Text(names_.read(static_cast<std::size_t>(node))));
    }
    if (role != Qt::ToolTipRole && role != Qt::DecorationRole) {
        return {};
    }
    // Exclusion goes before an unreadable reason. A node whose reason text is empty shows neither
    // sign nor tip.
    if (excluded_.contains(node)) {
        return role == Qt::ToolTipRole ? QVariant(ExcludedFolderTip) : QVariant(excludedIcon_);
    }
    const auto reason = unreadable_.find(node);
    if (reason == unreadable_.end() || reason->second.isEmpty()) {
        return {};
    }
    return role == Qt::ToolTipRole ? QVariant(ToolTipText(reason->second))
                                   : QVariant(unreadableIcon_);
}

QVariant FolderTreeModel::totalsData(int node, int column, int role) const {
    if (totals_.empty()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    const SubtreeTotals& totals = totals_[recordOfNode(node)];
    const int parent = nodes_[node].parent;
    // A root is measured against itself, any other folder against its parent: 25 bytes below a
    // parent of 100 are passed on as 25 of 100.
    const std::uint64_t whole =
        parent == NoNode ? totals.bytes : totals_[recordOfNode(parent)].bytes;
    if (role == ShareBarDelegate::ShareRole && column == ShareColumn) {
        return ShareOf(totals.bytes, whole);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (column) {
        case SizeColumn:
            return Utf8Text(FormatThousandsOrZero(totals.bytes));
        case ShareColumn:
            return Utf8Text(ShareText(totals.bytes, whole));
        case FilesColumn:
            return Utf8Text(FormatThousandsOrZero(totals.files));
        case NewestColumn:
            // index() gives out this column only while newest_ is filled, so the lookup has an
            // entry to read.
            return Utf8Text(FormatFileDate(UnpackDosDateTime(newest_[recordOfNode(node)])));
        default:
            return {};
    }
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return ColumnHeaderData(Headers, section, orientation, role);
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    return SelectableItemFlags(index);
}

}  // namespace qelm
