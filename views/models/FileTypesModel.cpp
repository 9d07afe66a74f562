/*
 * Turns totals per file extension into table rows and shows them with their share of all listed
 * bytes. The first column is handled here, while the others go to the helper for share rows with
 * the sum kept from setRows().
 */
#include "views/models/FileTypesModel.h"

#include <QString>

#include "views/models/ShareRows.h"
#include "views/models/Utf8Text.h"

namespace qelm {

std::vector<FileTypeRow> FileTypeRows(const std::vector<FileTypeTotal>& totals) {
    std::vector<FileTypeRow> rows;
    rows.reserve(totals.size());
    for (const FileTypeTotal& total : totals) {
        // The extension is copied into a string of its own, so the rows do not depend on the
        // totals staying alive.
        rows.push_back({std::string(total.fileExt), total.files, total.bytes});
    }
    return rows;
}

std::string FileTypeText(const std::string& fileExt) {
    // Only the shown text is replaced; the row keeps its empty extension.
    return fileExt.empty() ? "(なし)" : fileExt;
}

FileTypesModel::FileTypesModel(QObject* parent)
    : TableModelBase({QStringLiteral("種類"), QStringLiteral("ﾌｧｲﾙ数"),
                      QStringLiteral("ｻｲｽﾞ(Byte)"), QStringLiteral("割合")},
                     parent) {}

void FileTypesModel::setRows(std::vector<FileTypeRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // Taken from the member, since the parameter is moved from.
    allBytes_ = BytesOfRows(rows_);
    endResetModel();
}

QVariant FileTypesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const FileTypeRow& row = rowAt(index.row());
    if (index.column() != Type) {
        return ShareRowData(index.column(), role, row.files, row.bytes, allBytes_);
    }
    return role == Qt::DisplayRole ? QVariant(ShownName(Utf8Text(FileTypeText(row.fileExt))))
                                   : QVariant();
}

}  // namespace qelm
