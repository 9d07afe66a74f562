/*
 * Builds the rows of a ranked list of files and shows them as a table. RankedFileRows copies each
 * file's texts and numbers out of the scan's tables, setRows takes such rows within a model reset,
 * and data answers from them by row. A sort moves the rows themselves, so the row number of an
 * index leads straight to its row. `given_` is moved along with them, which lets equal rows fall
 * back to the order given after any number of sorts.
 */
#include "views/models/RankedFilesModel.h"

#include <QString>
#include <algorithm>
#include <numeric>

#include "engine/TextFormat.h"
#include "listing/FileRow.h"
#include "viewlogic/SpaceTotals.h"
#include "views/models/Utf8Text.h"

namespace qelm {

std::vector<RankedFileRow> RankedFileRows(const ScanResult& result,
                                          const std::vector<RankedFile>& files,
                                          const FileFolderIndex& folders) {
    std::vector<RankedFileRow> rows;
    rows.reserve(files.size());
    RecFileInfo info;
    long double unused = 0;
    for (const RankedFile& file : files) {
        // This call takes the record's offset, its number times the record size, where the calls
        // below take the number itself. `info` is filled anew for each file, so its texts have to
        // be copied into the row before the next turn.
        DirFileDisp(result.FileTable, file.record * FileTable::RecordSize, GridFill, info, unused);
        const std::size_t folder = folders.folderOf(file.record);
        const std::uint64_t firstFile = result.FolderTable.firstFile(folder);
        rows.push_back({info.InfoName, FormatThousandsOrZero(file.bytes), info.InfoDate,
                        static_cast<std::uint32_t>(result.FileTable.time(file.record)),
                        info.InfoAttr, std::string(result.FileTable.fileFolder(file.record)),
                        file.bytes, file.record, folder,
                        FilePlace(FolderOnDiskOf(result.FolderTable, folder), info.InfoName,
                                  SameNameRank(result.FileTable, firstFile, file.record))});
    }
    return rows;
}

RankedFilesModel::RankedFilesModel(QObject* parent)
    : TableModelBase(
          {QStringLiteral("ファイル名"), QStringLiteral("ｻｲｽﾞ(Byte)"), QStringLiteral("日付け"),
           QStringLiteral("属性"), QStringLiteral("フォールダ")},
          parent) {}

void RankedFilesModel::setRows(std::vector<RankedFileRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    given_.resize(rows_.size());
    // The rows arrive in their given order, so each one's place is its own index: 0, 1, 2 and so
    // on.
    std::iota(given_.begin(), given_.end(), std::size_t{0});
    endResetModel();
}

QVariant RankedFilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // Has to come before the check of roles below, which would answer the alignment with nothing.
    if (role == Qt::TextAlignmentRole && index.column() == Size) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    if (role == Qt::ToolTipRole) {
        // Asks for the display text again, so the tip shows names with the same escapes as the
        // cell.
        return ToolTipText(data(index, Qt::DisplayRole).toString());
    }
    const RankedFileRow& row = rowAt(index.row());
    switch (index.column()) {
        case Name:
            return ShownName(Utf8Text(row.name));
        case Size:
            return Utf8Text(row.size);
        case Date:
            return Utf8Text(row.date);
        case Attr:
            return Utf8Text(row.attr);
        case Folder:
            return ShownName(Utf8Text(row.folder));
        default:
            return {};
    }
}

void RankedFilesModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= Columns) {
        return;
    }
    // Asked only for the text columns; Size and Date are compared as numbers before it is reached,
    // which leaves Folder to the default.
    const auto text = [column](const RankedFileRow& row) -> const std::string& {
        switch (column) {
            case Name:
                return row.name;
            case Attr:
                return row.attr;
            default:
                return row.folder;
        }
    };
    // Compares without subtracting, since a difference of unsigned values would wrap round instead
    // of going below zero.
    const auto threeWay = [](auto a, auto b) { return a < b ? -1 : a > b ? 1 : 0; };
    std::vector<std::size_t> shown(rows_.size());
    std::iota(shown.begin(), shown.end(), std::size_t{0});
    const bool descending = order == Qt::DescendingOrder;
    std::sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
        const RankedFileRow& ra = rows_[a];
        const RankedFileRow& rb = rows_[b];
        int compare = 0;
        if (column == Size) {
            compare = threeWay(ra.bytes, rb.bytes);
        } else if (column == Date) {
            compare = threeWay(rows_[a].moment, rows_[b].moment);
        } else {
            compare = text(ra).compare(text(rb));
        }
        if (compare != 0) {
            return descending ? compare > 0 : compare < 0;
        }
        // Equal rows ignore the direction: two files of 100 bytes given at places 0 and 3 stay in
        // that order ascending and descending. std::sort is not stable, so without this their
        // order would be left open.
        return given_[a] < given_[b];
    });
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Maps a row's old place to its new one: where `shown` is {2, 0, 1}, the row that stood at 0
    // goes to 1, so `newRow` is {1, 2, 0}.
    std::vector<int> newRow(rows_.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        newRow[shown[i]] = static_cast<int>(i);
    }
    QModelIndexList after;
    for (const QModelIndex& index : before) {
        after.push_back(this->index(newRow[static_cast<std::size_t>(index.row())], index.column()));
    }
    std::vector<RankedFileRow> rows;
    std::vector<std::size_t> given;
    rows.reserve(rows_.size());
    for (const std::size_t s : shown) {
        // `shown` names each old row once, so no row is read after it was moved from.
        rows.push_back(std::move(rows_[s]));
        given.push_back(given_[s]);
    }
    rows_ = std::move(rows);
    given_ = std::move(given);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace qelm
