#include "views/models/FileTypesModel.h"

#include <QString>

#include "engine/TextFormat.h"
#include "views/widgets/ShareBarDelegate.h"
#include "viewlogic/SpaceTotals.h"
#include "views/models/Utf8Text.h"

namespace qelm {

std::vector<FileTypeRow> FileTypeRows(const std::vector<FileTypeTotal>& totals) {
    std::vector<FileTypeRow> rows;
    rows.reserve(totals.size());
    for (const FileTypeTotal& total : totals) {
        rows.push_back({std::string(total.fileExt), total.files, total.bytes});
    }
    return rows;
}

std::string FileTypeText(const std::string& fileExt) {
    return fileExt.empty() ? "(なし)" : fileExt;
}

FileTypesModel::FileTypesModel(QObject* parent)
    : TableModelBase({QStringLiteral("種類"), QStringLiteral("ﾌｧｲﾙ数"),
                      QStringLiteral("ｻｲｽﾞ(Byte)"), QStringLiteral("割合")},
                     parent) {}

void FileTypesModel::setRows(std::vector<FileTypeRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    allBytes_ = 0;
    for (const FileTypeRow& row : rows_) {
        allBytes_ += row.bytes;
    }
    endResetModel();
}

QVariant FileTypesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const FileTypeRow& row = rowAt(index.row());
    if (role == Qt::TextAlignmentRole && index.column() != Type) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == ShareBarDelegate::ShareRole && index.column() == Share) {
        return ShareOf(row.bytes, allBytes_);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case Type:
            return ShownName(Utf8Text(FileTypeText(row.fileExt)));
        case Files:
            return Utf8Text(FormatThousandsOrZero(row.files));
        case Bytes:
            return Utf8Text(FormatThousandsOrZero(row.bytes));
        case Share:
            return Utf8Text(ShareText(row.bytes, allBytes_));
        default:
            return {};
    }
}

}  // namespace qelm
