/*
 * Shows groups of equal files as a tree of two levels. The internal id tells the levels apart:
 * zero marks a group's line, and any other value leads a file back to its group. All lookups
 * decode that id against the one vector of groups, so indexes hold only until setGroups() replaces
 * it within a model reset.
 */
#include "views/models/DuplicatesModel.h"

#include <QString>
#include <array>
#include <utility>

#include "views/models/TableModelBase.h"
#include "views/models/Utf8Text.h"

namespace qelm {

namespace {

// Listed in the order of the enum Column, by which the header looks them up.
const std::array<QString, DuplicatesModel::Columns> Headers = {
    QStringLiteral("ファイル名"), QStringLiteral("ｻｲｽﾞ(Byte)"), QStringLiteral("無駄な領域"),
    QStringLiteral("日付け"), QStringLiteral("フォールダ")};

}  // namespace

DuplicatesModel::DuplicatesModel(QObject* parent) : QAbstractItemModel(parent) {}

void DuplicatesModel::setGroups(std::vector<DuplicateGroupRow> groups) {
    beginResetModel();
    groups_ = std::move(groups);
    endResetModel();
}

const DuplicateFileRow* DuplicatesModel::fileAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == GroupLine) {
        return nullptr;
    }
    // Id 3 with row 1 is the second file of the group in row 2. The pointer is into the model's
    // own vector and is void after the next setGroups().
    return &groups_[index.internalId() - 1].files[static_cast<std::size_t>(index.row())];
}

QModelIndex DuplicatesModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex() checks against rowCount() and columnCount(), so nothing is made below a file, nor
    // below a group's cell outside the first column.
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    if (!parent.isValid()) {
        return createIndex(row, column, GroupLine);
    }
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex DuplicatesModel::parent(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == GroupLine) {
        return {};
    }
    // Undoes the encoding of index(): id 3 gives the group in row 2. Column 0 is needed, as only
    // there does a group have children.
    return createIndex(static_cast<int>(index.internalId() - 1), 0, GroupLine);
}

int DuplicatesModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return groupCount();
    }
    if (parent.internalId() != GroupLine || parent.column() != 0) {
        return 0;
    }
    return static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].files.size());
}

int DuplicatesModel::columnCount(const QModelIndex&) const {
    return Columns;
}

QVariant DuplicatesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole && (index.column() == Size || index.column() == Wasted)) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == Qt::ToolTipRole) {
        // The tooltip repeats the cell's display text, so a text cut off by a narrow column can
        // still be read whole.
        return ToolTipText(data(index, Qt::DisplayRole).toString());
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (const DuplicateFileRow* file = fileAt(index)) {
        switch (index.column()) {
            case Name:
                return ShownName(Utf8Text(file->name));
            case Size:
                return Utf8Text(file->size);
            case Date:
                return Utf8Text(file->date);
            case Folder:
                return ShownName(Utf8Text(file->folder));
            // The wasted bytes belong to the group as a whole, so a file's cell in that column
            // stays empty.
            default:
                return {};
        }
    }
    // A valid index without a file is a group's line, so its row is directly the group's position.
    const DuplicateGroupRow& group = groups_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case Name:
            return Utf8Text(group.name);
        case Size:
            return Utf8Text(group.size);
        case Wasted:
            return Utf8Text(group.wasted);
        default:
            return {};
    }
}

QVariant DuplicatesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return ColumnHeaderData(Headers, section, orientation, role);
}

Qt::ItemFlags DuplicatesModel::flags(const QModelIndex& index) const {
    return SelectableItemFlags(index);
}

}  // namespace qelm
