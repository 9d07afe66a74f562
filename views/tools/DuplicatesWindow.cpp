/*
 * Shows a search for equal files while it runs, and then its groups, a note that it was stopped,
 * or nothing. Each of these states has a method that sets the bar and button, the summary line and
 * groups_ together. The window runs no search itself: it is given figures and groups, and gives
 * back stopAsked() and fileChosen(). Choosing, selecting and the menu all ask groups_ whether a
 * row is a file.
 */
#include "views/tools/DuplicatesWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <optional>

#include "views/desktop/RealPlaceMenu.h"
#include "views/desktop/WindowPlacement.h"
#include "views/models/DuplicatesModel.h"
#include "views/models/Utf8Text.h"

namespace qelm {

namespace {

// The steps of the progress bar: the bytes read may pass what an int holds.
constexpr int ProgressSteps = 1000;

}  // namespace

DuplicatesWindow::DuplicatesWindow(const QRect& place, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      groups_(new DuplicatesModel(this)),
      summary_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      stop_(new QPushButton(QStringLiteral("中止"), this)),
      tree_(new QTreeView(this)) {
    setObjectName(QStringLiteral("DuplicatesWindow"));
    setWindowTitle(QStringLiteral("重複ファイル"));
    PlaceWindow(*this, place);

    // Keeps the label from taking a summary with signs such as < in it for rich text.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    progress_->setRange(0, ProgressSteps);
    progress_->setTextVisible(false);
    connect(stop_, &QPushButton::clicked, this, &DuplicatesWindow::stopAsked);

    tree_->setModel(groups_);
    tree_->setUniformRowHeights(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setTextElideMode(Qt::ElideMiddle);
    tree_->setAllColumnsShowFocus(true);
    QHeaderView* header = tree_->header();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    const QFontMetrics metrics = fontMetrics();
    const int amount = metrics.horizontalAdvance(QStringLiteral("9,999,999,999,999")) + 12;
    // One width for each column before Folder, where the loop ends; a column added before it needs
    // a width here too, or the loop reads past the array.
    const int widths[] = {metrics.horizontalAdvance(QStringLiteral("M")) * 22, amount, amount,
                          metrics.horizontalAdvance(QStringLiteral("00-00-00 00:00")) + 12};
    for (int column = 0; column < DuplicatesModel::Folder; ++column) {
        tree_->setColumnWidth(column, widths[column]);
    }
    connect(tree_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // fileAt() gives null for a row that is no file, such as a group's line, so
                // choosing one tells nothing.
                if (const DuplicateFileRow* file = groups_->fileAt(current)) {
                    emit fileChosen(file->folderRecord, file->fileRecord);
                }
            });

    auto* searching = new QHBoxLayout;
    searching->addWidget(progress_, 1);
    searching->addWidget(stop_);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(4, 4, 4, 0);
    fill->addWidget(summary_);
    fill->addLayout(searching);
    fill->addWidget(tree_, 1);
    ShowSearchControls(false);
}

void DuplicatesWindow::ShowSearching(std::uint64_t bytesDone, std::uint64_t bytesTotal,
                                     std::uint64_t filesDone, std::uint64_t filesTotal) {
    // This is called again with each new set of figures; the check keeps an already empty model
    // from being reset every time.
    if (groups_->groupCount() > 0) {
        groups_->setGroups({});
    }
    ShowSearchControls(true);
    // No total yet: the figures would say nothing, so a fixed line stands in for them and the bar
    // waits at its start.
    if (filesTotal == 0) {
        summary_->setText(QStringLiteral("調べるファイルを集めています..."));
        progress_->setValue(0);
        return;
    }
    summary_->setText(
        QStringLiteral("同じ内容のファイルを探しています: ") +
        Utf8Text(DuplicateProgressText(bytesDone, bytesTotal, filesDone, filesTotal)));
    // Files to read may hold no bytes in all; the bar is then full instead of the share being a
    // division by zero.
    const double share =
        bytesTotal > 0 ? static_cast<double>(bytesDone) / static_cast<double>(bytesTotal) : 1.0;
    // The share is scaled to the bar's steps and rounded down: 3,000,000,000 of 4,000,000,000
    // bytes give 0.75 and step 750, while 9,999 of 10,000 give 999, not yet the full 1000.
    progress_->setValue(static_cast<int>(share * ProgressSteps));
}

void DuplicatesWindow::ShowFound(std::vector<DuplicateGroupRow> groups,
                                 const std::string& summary) {
    ShowSearchControls(false);
    summary_->setText(Utf8Text(summary));
    groups_->setGroups(std::move(groups));
}

// Unlike Empty(), leaves a line that says why there are no groups.
void DuplicatesWindow::ShowStopped() {
    ShowSearchControls(false);
    groups_->setGroups({});
    summary_->setText(QStringLiteral("中止しました...."));
}

void DuplicatesWindow::Empty() {
    ShowSearchControls(false);
    groups_->setGroups({});
    summary_->clear();
}

// A layout keeps no room for hidden widgets, so the tree gets the height of this row when no
// search is shown.
void DuplicatesWindow::ShowSearchControls(bool shown) {
    progress_->setVisible(shown);
    stop_->setVisible(shown);
}

std::vector<std::size_t> DuplicatesWindow::ChosenFiles() const {
    std::vector<std::size_t> records;
    // selectedRows() gives one index for each row selected in full, so a file is counted once and
    // not once per column. The order is the selection's, which need not be the order on screen.
    for (const QModelIndex& row : tree_->selectionModel()->selectedRows()) {
        if (const DuplicateFileRow* file = groups_->fileAt(row)) {
            records.push_back(file->fileRecord);
        }
    }
    return records;
}

RealPlaceMenu& DuplicatesWindow::OfferRealPlaces(FileSystem& fileSystem) {
    // The function looks the row up in groups_ when it is called, not now, so it also fits groups
    // set later; a row that is no file has no place.
    return *new RealPlaceMenu(*tree_, fileSystem,
                              [this](const QModelIndex& index) -> std::optional<PlaceOnDisk> {
                                  const DuplicateFileRow* file = groups_->fileAt(index);
                                  if (file == nullptr) {
                                      return std::nullopt;
                                  }
                                  return file->place;
                              });
}

}  // namespace qelm
