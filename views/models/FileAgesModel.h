#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "viewlogic/FileAges.h"
#include "views/models/ShareRows.h"
#include "views/models/TableModelBase.h"

namespace qelm {

/// A span of last-write times: an age or a year, its files and bytes.
struct FileAgeRow {
    QString span;
    ChangeSpan changed;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

/// The rows of the ages of `totals` when it is `now`, youngest first.
std::vector<FileAgeRow> AgeRows(const FileAgeTotals& totals, const LocalTime& now);

/// The rows of the years of `totals`, newest first.
std::vector<FileAgeRow> YearRows(const FileAgeTotals& totals);

/// Spans of last-write times: the span, its file count, its bytes and its share of the bytes
/// of every span listed (a bar and a percentage).
class FileAgesModel : public TableModelBase {
    Q_OBJECT

  public:
    enum Column {
        Span = ShareRow::Label,
        Files = ShareRow::Files,
        Bytes = ShareRow::Bytes,
        Share = ShareRow::Share,
        Columns = ShareRow::Columns
    };

    explicit FileAgesModel(QObject* parent = nullptr);

    void setRows(std::vector<FileAgeRow> rows);

    const FileAgeRow& rowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    int rows() const override { return static_cast<int>(rows_.size()); }

    std::vector<FileAgeRow> rows_;
    std::uint64_t allBytes_ = 0;
};

}  // namespace qelm
