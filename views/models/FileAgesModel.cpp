#include "views/models/FileAgesModel.h"

#include "engine/TextFormat.h"
#include "viewlogic/SpaceTotals.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/ShareBarDelegate.h"

namespace qelm {

std::vector<FileAgeRow> AgeRows(const FileAgeTotals& totals, const LocalTime& now) {
    static const char* const Names[AgeBucketCount] = {
        "1週間未満", "1か月未満", "3か月未満", "1年未満",
        "2年未満",   "5年未満",   "10年未満",  "10年以上",
    };
    std::vector<FileAgeRow> rows;
    for (std::size_t b = 0; b < AgeBucketCount; ++b) {
        rows.push_back({QString::fromUtf8(Names[b]), SpanOfBucket(static_cast<AgeBucket>(b), now),
                        totals.buckets[b].files, totals.buckets[b].bytes});
    }
    return rows;
}

std::vector<FileAgeRow> YearRows(const FileAgeTotals& totals) {
    std::vector<FileAgeRow> rows;
    for (auto year = totals.years.rbegin(); year != totals.years.rend(); ++year) {
        rows.push_back({QStringLiteral("%1年").arg(year->first), SpanOfYear(year->first),
                        year->second.files, year->second.bytes});
    }
    return rows;
}

FileAgesModel::FileAgesModel(QObject* parent)
    : TableModelBase({QStringLiteral("最終更新"), QStringLiteral("ﾌｧｲﾙ数"),
                      QStringLiteral("ｻｲｽﾞ(Byte)"), QStringLiteral("割合")},
                     parent) {}

void FileAgesModel::setRows(std::vector<FileAgeRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    allBytes_ = 0;
    for (const FileAgeRow& row : rows_) {
        allBytes_ += row.bytes;
    }
    endResetModel();
}

QVariant FileAgesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const FileAgeRow& row = rowAt(index.row());
    if (role == Qt::TextAlignmentRole && index.column() != Span) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == ShareBarDelegate::ShareRole && index.column() == Share) {
        return ShareOf(row.bytes, allBytes_);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case Span:
            return row.span;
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
