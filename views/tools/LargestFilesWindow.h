#pragma once

#include <QWidget>

namespace qelm {

class RankedFilesTable;

/// The window "最大ファイル": the largest files of the last completed scan that pass the
/// attribute filter.
class LargestFilesWindow : public QWidget {
    Q_OBJECT

  public:
    /// The hidden window of `owner`, with the outer rectangle `place`.
    LargestFilesWindow(const QRect& place, QWidget* owner);

    RankedFilesTable* Table() const { return table_; }

  private:
    RankedFilesTable* table_;
};

}  // namespace qelm
