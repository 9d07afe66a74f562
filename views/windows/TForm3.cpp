/*
 * Lists the files of one folder in a grid and tells which file records are selected. ShowFolder
 * moves the rows, file records and same-name ranks out of a FolderView, while ShowHeading empties
 * them until the files arrive. The grid can have more rows than there are files, so a row is
 * checked against the per-file vectors before it is taken for a file. ReturnTo acts on whatever
 * folder is shown, so the folder must be in place before the call.
 */
#include "views/windows/TForm3.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "viewlogic/FolderView.h"
#include "views/desktop/CloseBoxHides.h"
#include "views/desktop/RealPlaceMenu.h"
#include "views/desktop/WindowPlacement.h"
#include "views/models/FileListModel.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/ColorValue.h"
#include "views/widgets/Fonts.h"

namespace qelm {

namespace {
// In pixels. The first is the name column's width at the placed window size, from which
// resizeEvent works out the actual one.
constexpr std::array<int, FileListModel::Columns> ColumnWidths = {180, 100, 90, 40};
}  // namespace

TForm3::TForm3(ViewOptions& options, const WindowLayout& layout, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      options_(options),
      placedSize_(layout.fileListWindow.size()),
      gridCells_(new FileListModel(GridRows, this)),
      stringGrid1_(new QTableView(this)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("ファイル"));
    UseWindowFont(*this);
    PlaceWindow(*this, layout.fileListWindow);
    new CloseBoxHides(*this);

    stringGrid1_->setObjectName(QStringLiteral("StringGrid1"));
    stringGrid1_->setModel(gridCells_);
    stringGrid1_->setShowGrid(false);
    stringGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stringGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
    stringGrid1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stringGrid1_->setFocusPolicy(Qt::ClickFocus);
    stringGrid1_->setWordWrap(false);
    stringGrid1_->verticalHeader()->hide();
    // The header honours its minimum in fixed mode too, so it is lowered to make rows of 14 pixels
    // possible.
    stringGrid1_->verticalHeader()->setMinimumSectionSize(1);
    stringGrid1_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stringGrid1_->verticalHeader()->setDefaultSectionSize(14);
    stringGrid1_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stringGrid1_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    stringGrid1_->horizontalHeader()->setHighlightSections(false);
    for (int column = 0; column < FileListModel::Columns; ++column) {
        stringGrid1_->setColumnWidth(column, ColumnWidths[column]);
    }

    // Asked for with fixed pitch under its own name; the larger screens get the smaller size.
    QFont gridFont(PGothic);
    gridFont.setFixedPitch(true);
    gridFont.setPointSize(layout.gridFontPoints);
    stringGrid1_->setFont(gridFont);
    SetTextColour(*stringGrid1_, Qt::black);

    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(stringGrid1_);

    options.GridRow = 1;
}

void TForm3::ShowFolder(FolderView& view) {
    setWindowTitle(ShownName(QString::fromStdString(view.caption)));
    const auto files = static_cast<std::int32_t>(view.files);
    // The per-row data is replaced before setRows, so whatever reacts to the new rows finds
    // records that belong to them. The caller must not rely on these parts of the view afterwards.
    shownFolder_ = std::move(view.folderOnDisk);
    sameNameRanks_ = std::move(view.sameNameRanks);
    fileRecords_ = std::move(view.fileRecords);
    gridCells_->setRows(std::move(view.rows));
    // The next row to fill ends below the byte total and the file count.
    options_.GridRow = files + 4;
}

void TForm3::ShowHeading(const std::string& caption) {
    setWindowTitle(ShownName(QString::fromStdString(caption)));
    // Emptied together with the rows: left in place, the old records would let SelectFile and
    // ChosenFiles answer with files of the folder shown before.
    shownFolder_ = {};
    sameNameRanks_.clear();
    fileRecords_.clear();
    gridCells_->setRows({});
}

void TForm3::SelectFile(std::size_t fileRecord) {
    // A record's position in this vector is also its model row. A record of another folder is not
    // found and leaves the selection alone.
    const auto row = std::find(fileRecords_.begin(), fileRecords_.end(), fileRecord);
    if (row == fileRecords_.end()) {
        return;
    }
    // Model row r is grid row r + 1.
    const QModelIndex cell = gridCells_->index(static_cast<int>(row - fileRecords_.begin()), 0);
    stringGrid1_->selectionModel()->setCurrentIndex(
        cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    stringGrid1_->scrollTo(cell);
}

FileListPlace TForm3::Place() const {
    const QModelIndex current = stringGrid1_->selectionModel()->currentIndex();
    // The current row may lie below the last file; it then counts as no file and is saved as -1.
    const bool onFile =
        current.isValid() && static_cast<std::size_t>(current.row()) < fileRecords_.size();
    return {onFile ? current.row() : -1, stringGrid1_->verticalScrollBar()->value()};
}

void TForm3::ReturnTo(const FileListPlace& place) {
    if (place.row >= 0 && !fileRecords_.empty()) {
        // With row 9 saved and five files now, row 4 is selected, the last one.
        const int row = std::min(place.row, static_cast<int>(fileRecords_.size()) - 1);
        stringGrid1_->selectionModel()->setCurrentIndex(gridCells_->index(row, 0),
                                                        QItemSelectionModel::ClearAndSelect);
    }
    // Set last, because making a cell current can itself scroll the grid.
    stringGrid1_->verticalScrollBar()->setValue(place.scroll);
}

std::vector<std::size_t> TForm3::ChosenFiles() const {
    std::vector<std::size_t> records;
    std::vector<int> rows;
    for (const QModelIndex& cell : stringGrid1_->selectionModel()->selectedIndexes()) {
        rows.push_back(cell.row());
    }
    // A row selected in several columns comes once per cell. Sorting brings the repeats together,
    // as unique removes only neighbours, and puts the records in grid order: 4, 2, 2 becomes 2, 4.
    std::ranges::sort(rows);
    const auto [end, last] = std::ranges::unique(rows);
    rows.erase(end, last);
    for (const int row : rows) {
        // Model row r is grid row r + 1, and only the file rows are files.
        if (static_cast<std::size_t>(row) < fileRecords_.size()) {
            records.push_back(fileRecords_[static_cast<std::size_t>(row)]);
        }
    }
    return records;
}

RealPlaceMenu& TForm3::OfferRealPlaces(FileSystem& fileSystem) {
    return *new RealPlaceMenu(
        *stringGrid1_, fileSystem, [this](const QModelIndex& index) -> std::optional<PlaceOnDisk> {
            // Model row r is grid row r + 1; only the file rows have a place.
            const auto row = static_cast<std::size_t>(index.row());
            if (row >= sameNameRanks_.size()) {
                return std::nullopt;
            }
            // cellBytes counts the header as row 0, hence the + 1; the rank is looked up by the
            // model row without it.
            return FilePlace(shownFolder_, gridCells_->cellBytes(0, index.row() + 1),
                             sameNameRanks_[row]);
        });
}

void TForm3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Worked out from the fixed starting width each time, not from the present one, so repeated
    // resizes do not add up.
    stringGrid1_->setColumnWidth(
        0, GrownWithWindow(ColumnWidths[0], placedSize_.width(), frameGeometry().width()));
}

}  // namespace qelm
