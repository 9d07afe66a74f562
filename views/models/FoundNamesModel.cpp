/*
 * Shows the results of a name search as a table without copying their texts. The findings hold
 * record numbers, and each cell is read from the scan's tables when the view asks for it. A new
 * search replaces the shared findings as a whole inside a model reset. The row functions lead from
 * a shown row back to its folder record or its place on the disk.
 */
#include "views/models/FoundNamesModel.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "engine/TextFormat.h"
#include "views/models/Utf8Text.h"

namespace qelm {

FoundNamesModel::FoundNamesModel(const ScanResult& scan, QObject* parent)
    : TableModelBase({QStringLiteral("名前"), QStringLiteral("サイズ"), QStringLiteral("日付"),
                      QStringLiteral("フォルダ")},
                     parent),
      scan_(scan),
      folderIcon_(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      fileIcon_(QApplication::style()->standardIcon(QStyle::SP_FileIcon)) {}

void FoundNamesModel::setFindings(std::shared_ptr<const NameFindings> findings) {
    beginResetModel();
    findings_ = std::move(findings);
    endResetModel();
}

// Without findings there are no rows. A search that found 250,000 names shows 100,000, and the
// rest stay in the findings.
int FoundNamesModel::rows() const {
    return findings_ ? static_cast<int>(std::min(findings_->result.found.size(), ShownRows)) : 0;
}

// Nothing is checked here: findings must be set and `row` must lie below rows(). The functions
// that build on it share this condition.
FoundName FoundNamesModel::foundAt(int row) const {
    return findings_->result.found[static_cast<std::size_t>(row)];
}

// A folder answers with its own record, not its parent's. A file's record does not name its
// folder, so that is looked up in fileFolders, which must be set when files are among the
// findings.
std::size_t FoundNamesModel::folderRecordAt(int row) const {
    const FoundName found = foundAt(row);
    return found.folder ? found.record : findings_->fileFolders->folderOf(found.record);
}

// Folders and files take separate ways: a folder is placed among the children of its parent, a
// file by its folder, its name and its rank among files of the same name.
PlaceOnDisk FoundNamesModel::placeAt(int row) const {
    const FoundName found = foundAt(row);
    const FolderTable& folders = scan_.FolderTable;
    if (found.folder) {
        const std::size_t parent = folders.parentOf(found.record);
        const auto [first, end] = folders.childRange(parent);
        // The children of one folder have consecutive records, and `end` is one past the last: a
        // range from 12 to 15 gives 12, 13 and 14.
        std::vector<std::size_t> siblings(end - first);
        for (std::size_t s = 0; s < siblings.size(); ++s) {
            siblings[s] = first + s;
        }
        return FolderNodePlace(folders, found.record, parent, siblings);
    }
    const std::size_t folder = folderRecordAt(row);
    const std::string tableName = scan_.FileTable.field(found.record, FileField::FileName);
    return FilePlace(FolderOnDiskOf(folders, folder), tableName,
                     SameNameRank(scan_.FileTable, folders.firstFile(folder), found.record));
}

QString FoundNamesModel::text(FoundName found, int column) const {
    switch (column) {
        case Name:
            return ShownName(
                Utf8Text(found.folder ? std::string(scan_.FolderTable.folderName(found.record))
                                      : scan_.FileTable.field(found.record, FileField::FileName)));
        case Size:
            return Utf8Text(FormatThousandsOrZero(FoundBytes(scan_, found)));
        case Date: {
            std::string date;
            AppendFileDate(date, UnpackDosDateTime(FoundTime(scan_, found)));
            return Utf8Text(date);
        }
        case Folder:
            return ShownName(Utf8Text(FoundFolderPath(scan_, found)));
        default:
            return {};
    }
}

QVariant FoundNamesModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the current findings, so an index beyond a shorter or empty
    // result gives an empty value instead of a read past its end.
    if (!index.isValid() || index.row() >= rows()) {
        return {};
    }
    const FoundName found = foundAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return text(found, index.column());
        case Qt::ToolTipRole:
            return ToolTipText(text(found, index.column()));
        case Qt::TextAlignmentRole:
            if (index.column() == Size) {
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            }
            return {};
        case Qt::DecorationRole:
            if (index.column() == Name) {
                return found.folder ? folderIcon_ : fileIcon_;
            }
            return {};
        default:
            return {};
    }
}

}  // namespace qelm
