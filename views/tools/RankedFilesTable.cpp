/*
 * Shows ranked files in a table over its own model and turns selected rows into record numbers. A
 * header click goes straight to the model's sort, and selections and the menu look up their rows
 * through rowAt. ShowSizeOrder moves the sort indicator without sorting, so it belongs with rows
 * that already come largest first.
 */
#include "views/tools/RankedFilesTable.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include "views/desktop/RealPlaceMenu.h"
#include "views/models/RankedFilesModel.h"

namespace qelm {

RankedFilesTable::RankedFilesTable(QWidget* parent)
    : QTableView(parent), files_(new RankedFilesModel(this)) {
    setModel(files_);
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* header = horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(true);
    const QFontMetrics metrics = fontMetrics();
    // Widths for columns 0 to 3, measured in the table's own font: sample texts stand for the
    // widest size and date expected, with some pixels of margin.
    const int widths[] = {metrics.horizontalAdvance(QStringLiteral("M")) * 18,
                          metrics.horizontalAdvance(QStringLiteral("9,999,999,999,999")) + 12,
                          metrics.horizontalAdvance(QStringLiteral("00-00-00 00:00")) + 12,
                          metrics.horizontalAdvance(QStringLiteral("属性")) + 16};
    for (int column = 0; column < 4; ++column) {
        setColumnWidth(column, widths[column]);
    }
    ShowSizeOrder();
    connect(header, &QHeaderView::sortIndicatorChanged, files_, &RankedFilesModel::sort);
    // This must follow setModel, which gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    const RankedFileRow& row = files_->rowAt(current.row());
                    emit fileChosen(row.folderRecord, row.fileRecord);
                }
            });
}

std::vector<std::size_t> RankedFilesTable::ChosenFiles() const {
    std::vector<std::size_t> records;
    // selectedRows gives one index for each fully selected row, so no file is listed twice; their
    // order need not be that of the rows.
    for (const QModelIndex& row : selectionModel()->selectedRows()) {
        records.push_back(files_->rowAt(row.row()).fileRecord);
    }
    return records;
}

void RankedFilesTable::ShowSizeOrder() {
    // With the header's signals blocked, moving the indicator does not reach
    // RankedFilesModel::sort. Without this, the old rows would be sorted just before new ones
    // replace them.
    const QSignalBlocker quiet(horizontalHeader());
    horizontalHeader()->setSortIndicator(RankedFilesModel::Size, Qt::DescendingOrder);
}

RealPlaceMenu& RankedFilesTable::OfferRealPlaces(FileSystem& fileSystem) {
    return *new RealPlaceMenu(*this, fileSystem,
                              [this](const QModelIndex& index) -> std::optional<PlaceOnDisk> {
                                  if (!index.isValid()) {
                                      return std::nullopt;
                                  }
                                  return files_->rowAt(index.row()).place;
                              });
}

}  // namespace qelm
