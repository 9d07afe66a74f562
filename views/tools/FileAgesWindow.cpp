/*
 * Shows files by the span of time they were last changed in, as one table of ages and one of
 * years, above a table of files. SpanTable() builds both upper tables alike, each over its own
 * FileAgesModel, and the constructor ties them together so that a choice in one clears the other.
 * The choice leaves as spanChosen(); this code fills neither the models nor the file table, which
 * are reached through the accessors.
 */
#include "views/tools/FileAgesWindow.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "views/desktop/WindowPlacement.h"
#include "views/models/FileAgesModel.h"
#include "views/tools/RankedFilesTable.h"
#include "views/widgets/ShareBarDelegate.h"

namespace qelm {

// The models are declared before the tables in the class, and so are made first; SpanTable() needs
// them during this list.
FileAgesWindow::FileAgesWindow(const QRect& place, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      ages_(new FileAgesModel(this)),
      years_(new FileAgesModel(this)),
      ageTable_(SpanTable(ages_)),
      yearTable_(SpanTable(years_)),
      fileTable_(new RankedFilesTable(this)) {
    setObjectName(QStringLiteral("FileAgesWindow"));
    setWindowTitle(QStringLiteral("ファイルの日付"));
    PlaceWindow(*this, place);

    // One span is chosen at a time, in either table.
    const std::pair<QTableView*, QTableView*> pairs[] = {{ageTable_, yearTable_},
                                                         {yearTable_, ageTable_}};
    for (const auto& [table, other] : pairs) {
        // The cast holds because SpanTable() gave both tables a FileAgesModel and no proxy.
        auto* model = static_cast<FileAgesModel*>(table->model());
        connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, model, other](const QModelIndex& current) {
                    if (current.isValid()) {
                        other->clearSelection();
                        // clearSelection() leaves the current row as it was. With age row 2
                        // chosen, then a year, a click on age row 2 again would be no change of
                        // row and tell nothing. Clearing it calls the other table's handler with
                        // an invalid index, which the check above ignores, so the two do not clear
                        // each other in turn.
                        other->selectionModel()->clearCurrentIndex();
                        emit spanChosen(model->rowAt(current.row()).changed);
                    }
                });
    }

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(ageTable_);
    split->addWidget(yearTable_);
    split->addWidget(fileTable_);
    split->setChildrenCollapsible(false);
    // The ages are few: all of them show at once, and the room left goes to the years and files.
    ageTable_->setMinimumHeight(
        ageTable_->verticalHeader()->defaultSectionSize() * static_cast<int>(AgeBucketCount) +
        ageTable_->horizontalHeader()->sizeHint().height() + 2 * ageTable_->frameWidth());
    // Of 300 pixels of added height the ages get none, the years about 100 and the files about
    // 200.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 2);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(split);
}

QTableView* FileAgesWindow::SpanTable(FileAgesModel* model) {
    auto* table = new QTableView(this);
    table->setModel(model);
    table->setShowGrid(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
    // The view does not take ownership of a delegate; its parent, the table, deletes it.
    table->setItemDelegateForColumn(FileAgesModel::Share, new ShareBarDelegate(table));
    const QFontMetrics metrics = fontMetrics();
    table->setColumnWidth(FileAgesModel::Span, metrics.horizontalAdvance(QStringLiteral("M")) * 10);
    table->setColumnWidth(FileAgesModel::Files,
                          metrics.horizontalAdvance(QStringLiteral("99,999,999")) + 16);
    table->setColumnWidth(FileAgesModel::Bytes,
                          metrics.horizontalAdvance(QStringLiteral("9,999,999,999,999")) + 12);
    return table;
}

}  // namespace qelm
