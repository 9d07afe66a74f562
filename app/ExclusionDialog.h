#pragma once

#include <QDialog>

#include "engine/ExclusionPatterns.h"

class QPlainTextEdit;

namespace qelm {

/// The dialog "除外するパターン" of the options menu: the patterns of the folders and files a scan
/// leaves out, one a line, as plain text.
class ExclusionDialog : public QDialog {
    Q_OBJECT

  public:
    /// Shows `patterns`, one a line.
    ExclusionDialog(const ExclusionPatterns& patterns, QWidget* parent);

    QPlainTextEdit* Lines() const { return lines_; }

    /// The patterns of the lines as they stand, blank lines left out.
    ExclusionPatterns Patterns() const;

  private:
    QPlainTextEdit* lines_;
};

}  // namespace qelm
