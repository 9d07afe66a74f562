#pragma once

#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>

#include "engine/ScanState.h"
#include "viewlogic/NameSearch.h"
#include "views/tools/NamePattern.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

namespace qelm {

class FoundNamesModel;
struct NameFindings;

/// The window "名前で探す": a search box, the choice of how the text finds names and of files,
/// folders or both, the list of what was found, ordered by a header click, and the line of
/// its counts and bytes. It only tells what is asked; the searches run elsewhere.
class NameSearchWindow : public QWidget {
    Q_OBJECT

  public:
    /// How long the typing rests before its text is searched.
    static constexpr int TypingPauseMs = 30;

    /// The hidden window of `owner`, with the outer rectangle `place`, listing what is found
    /// in `scan`'s tables.
    NameSearchWindow(const ScanResult& scan, const QRect& place, QWidget* owner);

    QLineEdit* SearchBox() const { return box_; }
    QComboBox* ModeChoice() const { return mode_; }
    QComboBox* KindChoice() const { return kinds_; }
    QTableView* Table() const { return table_; }
    QLabel* Line() const { return line_; }
    FoundNamesModel* Found() const { return found_; }

    NameMode Mode() const;
    NameKinds Kinds() const;

    /// The column and direction chosen by a header click (descending: true); none while the
    /// list is in the order the search finds.
    struct Order {
        FoundColumn column;
        bool descending;
    };
    std::optional<Order> ChosenOrder() const;

    /// Shows `findings` and their line.
    void ShowFindings(std::shared_ptr<const NameFindings> findings);

    /// Shows nothing but `message` on the line, an empty one too.
    void ShowMessage(const QString& message);

    /// Whether the box, the choices and the list can be used: not while a scan changes the
    /// tables.
    void SetSearchable(bool searchable);

    /// Whether a text typed still waits for the typing to rest.
    bool typingPending() const;

  signals:
    /// The text, the mode, the kinds or the order changed: what is shown is to be searched
    /// anew.
    void queryChanged();
    /// The row of folder record `folderRecord` or, where given, of its file `fileRecord` was
    /// chosen.
    void foundChosen(std::size_t folderRecord, std::optional<std::size_t> fileRecord);

  private:
    QLineEdit* box_;
    QComboBox* mode_;
    QComboBox* kinds_;
    QTableView* table_;
    QLabel* line_;
    FoundNamesModel* found_;
    QTimer* typing_;
};

}  // namespace qelm
