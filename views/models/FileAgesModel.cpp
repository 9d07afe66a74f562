/*
 * Turns totals of last-write times into table rows, by age or by calendar year, and shows either
 * kind in the same model. Each row keeps its span of times beside the text, so a caller of rowAt()
 * can get at the files meant. The model sums the bytes once per set of rows, and every share is
 * measured against that sum.
 */
#include "views/models/FileAgesModel.h"

#include "views/models/ShareRows.h"
#include "views/models/Utf8Text.h"

namespace qelm {

std::vector<FileAgeRow> AgeRows(const FileAgeTotals& totals, const LocalTime& now) {
    // In the order of AgeBucket: one counter picks the name, the span and the total.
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
    // Walked from the back, so newest first depends on the years being held in ascending order.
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
    // Summed from the member, as the parameter has been moved from.
    allBytes_ = BytesOfRows(rows_);
    endResetModel();
}

QVariant FileAgesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const FileAgeRow& row = rowAt(index.row());
    if (index.column() != Span) {
        return ShareRowData(index.column(), role, row.files, row.bytes, allBytes_);
    }
    return role == Qt::DisplayRole ? QVariant(row.span) : QVariant();
}

}  // namespace qelm
