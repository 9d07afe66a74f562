#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

namespace qelm {

/// The dialog "スキャンと比べる" that offers the saved scans of the history of the scan shown,
/// newest first by when they were made ("2027-01-02 14:05:09"), and "ファイルから..." last, for
/// the file dialog.
class HistoryPicker : public QDialog {
    Q_OBJECT

  public:
    /// The text of the entry that leads to the file dialog.
    static inline const QString FromFileText = QStringLiteral("ファイルから...");

    /// Offers the saved scans at the paths `scans`, oldest first as the history lists them; the
    /// newest is chosen.
    HistoryPicker(std::vector<std::string> scans, QWidget* parent);

    QListWidget* List() const { return list_; }

    /// The path of the saved scan chosen; empty where "ファイルから..." is.
    std::string Chosen() const;

  private:
    std::vector<std::string> scans_;  // newest first, as listed
    QListWidget* list_;
};

}  // namespace qelm
