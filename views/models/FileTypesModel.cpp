#include "views/models/FileTypesModel.h"

#include <QString>
#include <array>

#include "engine/TextFormat.h"
#include "views/widgets/ShareBarDelegate.h"
#include "viewlogic/SpaceTotals.h"
#include "views/models/Utf8Text.h"

namespace qelm {

namespace {

const std::array<QString, FileTypesModel::Columns> Headers = {
    QStringLiteral("種類"), QStringLiteral("ﾌｧｲﾙ数"), QStringLiteral("ｻｲｽﾞ(Byte)"),
    QStringLiteral("割合")};

}  // namespace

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

FileTypesModel::FileTypesModel(QObject* parent) : QAbstractTableModel(parent) {}

void FileTypesModel::setRows(std::vector<FileTypeRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    allBytes_ = 0;
    for (const FileTypeRow& row : rows_) {
        allBytes_ += row.bytes;
    }
    endResetModel();
}

int FileTypesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileTypesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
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
            return Utf8Text(FileTypeText(row.fileExt));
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

QVariant FileTypesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= Columns) {
        return {};
    }
    return Headers[static_cast<std::size_t>(section)];
}

Qt::ItemFlags FileTypesModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qelm
