#pragma once

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "viewlogic/DuplicateRows.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace qelm {

class DuplicatesModel;
class RealPlaceMenu;

/// The window "重複ファイル": the files of equal contents of the last completed scan, in groups
/// by the bytes they waste, largest first, under a line of their total; while they are read,
/// a progress bar with its figures and 中止.
class DuplicatesWindow : public QWidget {
    Q_OBJECT

  public:
    /// The hidden window of `owner`, with the outer rectangle `place`.
    DuplicatesWindow(const QRect& place, QWidget* owner);

    QTreeView* Tree() const { return tree_; }
    DuplicatesModel* Groups() const { return groups_; }
    QLabel* Summary() const { return summary_; }
    QProgressBar* Progress() const { return progress_; }
    QPushButton* StopButton() const { return stop_; }

    /// Shows a search under way, its groups emptied: the bytes and files read of all there are
    /// (no total yet while the files to read are gathered).
    void ShowSearching(std::uint64_t bytesDone, std::uint64_t bytesTotal, std::uint64_t filesDone,
                       std::uint64_t filesTotal);

    /// Shows the groups found under the line `summary`.
    void ShowFound(std::vector<DuplicateGroupRow> groups, const std::string& summary);

    /// Shows that the search was stopped, with nothing found.
    void ShowStopped();

    /// Shows nothing: no search and no groups.
    void Empty();

    /// The file records of the files selected (a group's line is none).
    std::vector<std::size_t> ChosenFiles() const;

    /// Gives the files the file list's menu, read through `fileSystem`; returns it, for more
    /// entries.
    RealPlaceMenu& OfferRealPlaces(FileSystem& fileSystem);

  signals:
    /// The file of file record `fileRecord` of folder record `folderRecord` was chosen.
    void fileChosen(std::size_t folderRecord, std::size_t fileRecord);
    /// 中止 was pressed.
    void stopAsked();

  private:
    void ShowSearchControls(bool shown);

    DuplicatesModel* groups_;
    QLabel* summary_;
    QProgressBar* progress_;
    QPushButton* stop_;
    QTreeView* tree_;
};

}  // namespace qelm
