#pragma once

#include <QWidget>

#include "viewlogic/FileRanking.h"

class QTableView;

namespace qelm {

class FileAgesModel;
class RankedFilesTable;

/// The window "ファイルの日付": the files of the last completed scan by the time since their
/// last change and, below, by year as bars; under them the largest files of the span chosen.
class FileAgesWindow : public QWidget {
    Q_OBJECT

  public:
    /// The hidden window of `owner`, with the outer rectangle `place`.
    FileAgesWindow(const QRect& place, QWidget* owner);

    QTableView* AgeTable() const { return ageTable_; }
    QTableView* YearTable() const { return yearTable_; }
    FileAgesModel* Ages() const { return ages_; }
    FileAgesModel* Years() const { return years_; }
    RankedFilesTable* FileTable() const { return fileTable_; }

  signals:
    /// An age or a year of last-write times `changed` was chosen.
    void spanChosen(ChangeSpan changed);

  private:
    QTableView* SpanTable(FileAgesModel* model);

    FileAgesModel* ages_;
    FileAgesModel* years_;
    QTableView* ageTable_;
    QTableView* yearTable_;
    RankedFilesTable* fileTable_;
};

}  // namespace qelm
