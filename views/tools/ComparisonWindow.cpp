/*
 * Shows one comparison of two scans as a tree and two lists that sort by a header click, and turns
 * a chosen row into entryChosen(). Show() and Drop() both go through showComparison(), which gives
 * the three models the same shared comparison, or none, and then tells the added pages. A row
 * chosen in the tree or among the largest changes goes to ChooseEntry(), which reads shown_ to
 * turn an entry of the comparison into record numbers of the scan now.
 */
#include "views/tools/ComparisonWindow.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <initializer_list>

#include "views/desktop/WindowPlacement.h"
#include "views/models/LargestChangesModel.h"
#include "views/models/TypeChangesModel.h"
#include "views/models/Utf8Text.h"

namespace qelm {

namespace {

/// A list of rows on a page, ordered by a click on a header, first by `sortColumn` largest
/// first; the columns as wide as `widest` texts of their own.
QTableView* ListTable(QAbstractItemModel& model, int sortColumn,
                      std::initializer_list<QString> widest, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setModel(&model);
    table->setShowGrid(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideMiddle);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    QHeaderView* header = table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    // Set before sorting is switched on: setSortingEnabled() sorts at once by the column and order
    // the header shows.
    header->setSortIndicator(sortColumn, Qt::DescendingOrder);
    table->setSortingEnabled(true);
    int column = 0;
    for (const QString& text : widest) {
        // The texts go by position, the first to column 0; 16 pixels are added so that a text of
        // full width does not touch its neighbour.
        table->setColumnWidth(column++, table->fontMetrics().horizontalAdvance(text) + 16);
    }
    return table;
}

/// Orders `table`'s rows again as its header shows, after its model showed others.
void SortAsShown(QTableView& table) {
    const QHeaderView* header = table.horizontalHeader();
    // The view sorts by itself on a header click, not when its model is filled anew, so the order
    // is passed on by hand.
    table.model()->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

}  // namespace

ComparisonWindow::ComparisonWindow(const QRect& place, ListingPool& pool, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      model_(&pool),
      largest_(new LargestChangesModel(this)),
      types_(new TypeChangesModel(this)),
      header_(new QLabel(this)),
      pages_(new QTabWidget(this)),
      hideUnchanged_(new QCheckBox(QStringLiteral("変化なしを隠す"))),
      tree_(new QTreeView) {
    setObjectName(QStringLiteral("ComparisonWindow"));
    setWindowTitle(QStringLiteral("スキャンの比較"));
    PlaceWindow(*this, place);
    header_->setObjectName(QStringLiteral("ComparisonHeader"));
    header_->setWordWrap(true);
    pages_->setObjectName(QStringLiteral("ComparisonPages"));
    hideUnchanged_->setObjectName(QStringLiteral("HideUnchanged"));
    tree_->setObjectName(QStringLiteral("ComparisonTree"));
    tree_->setModel(&model_);
    tree_->setUniformRowHeights(true);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSortIndicator(ComparisonModel::ChangeColumn, Qt::DescendingOrder);
    tree_->setSortingEnabled(true);

    // The widths come from sample texts and not from the rows, so they stay the same whichever
    // comparison is shown.
    const QString amount = QStringLiteral("+9,999,999,999,999");
    const QString date = QStringLiteral("00-00-00 00:00");
    const QString name(14, QLatin1Char('M'));
    largestTable_ = ListTable(*largest_, LargestChangesModel::Change,
                              {name, name, amount, amount, amount, date, date}, this);
    largestTable_->setObjectName(QStringLiteral("LargestChanges"));
    typesTable_ = ListTable(*types_, TypeChangesModel::Change,
                            {QString(12, QLatin1Char('M')), amount, amount, amount}, this);
    typesTable_->setObjectName(QStringLiteral("TypeChanges"));

    // The box and the tree were made without a parent: the layout gives them to `changes`, and
    // addTab() gives that to pages_, which then owns them all.
    auto* changes = new QWidget;
    auto* changesFill = new QVBoxLayout(changes);
    changesFill->addWidget(hideUnchanged_);
    changesFill->addWidget(tree_, 1);
    pages_->addTab(changes, QStringLiteral("変化"));
    pages_->addTab(largestTable_, QStringLiteral("最大の変化"));
    pages_->addTab(typesTable_, QStringLiteral("ファイルの種類"));
    auto* fill = new QVBoxLayout(this);
    fill->addWidget(header_);
    fill->addWidget(pages_, 1);

    connect(hideUnchanged_, &QCheckBox::toggled, this, [this](bool hide) {
        model_.SetHideUnchanged(hide);
        // A tree view forgets which rows were open when its model is reset, so the root is opened
        // again.
        tree_->expand(model_.index(0, 0));
    });
    // setModel() made this selection model, so the connection has to come after it; a later
    // setModel() would make another one, without the connection.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    ChooseEntry(model_.entryOf(current));
                }
            });
    connect(largestTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    // No proxy model lies between, so the view's row number is the model's own in
                    // whatever order it is sorted.
                    ChooseEntry(largest_->rowAt(current.row()).entry);
                }
            });
}

void ComparisonWindow::Show(std::shared_ptr<const ShownComparison> shown) {
    // Read before the pointer is moved on in the next call. `shown` must not be null here; Drop()
    // is the way to show none.
    header_->setText(Utf8Text(shown->header));
    showComparison(std::move(shown));
    tree_->expand(model_.index(0, 0));
    tree_->header()->resizeSection(ComparisonModel::NameColumn, width() / 3);
    show();
    raise();
}

void ComparisonWindow::Drop() {
    hide();
    showComparison(nullptr);
    header_->clear();
}

void ComparisonWindow::AddPage(QWidget* page, const QString& title) {
    pages_->addTab(page, title);
}

// A file of record 12 in a folder of record 3 is told as entryChosen(3, 12), the folder itself as
// entryChosen(3, nullopt).
void ComparisonWindow::ChooseEntry(std::size_t entry) {
    if (!shown_) {
        return;
    }
    const ScanComparison& comparison = *shown_->comparison;
    const std::uint32_t record = comparison.recordNow(entry);
    if (record == ScanComparison::NoRecord) {
        return;
    }
    if (comparison.folderNow(entry)) {
        emit entryChosen(record, std::nullopt);
    } else {
        // parent() gives an entry of the comparison, not a record, so it has to go through
        // recordNow() as well.
        emit entryChosen(comparison.recordNow(comparison.parent(entry)), record);
    }
}

void ComparisonWindow::showComparison(std::shared_ptr<const ShownComparison> shown) {
    // Compared before shown_ is overwritten. The same comparison shown again fills the models anew
    // but is not announced, and neither is a second Drop() in a row.
    const bool changed = shown != shown_;
    shown_ = shown;
    model_.Show(shown);
    largest_->Show(shown);
    types_->Show(shown);
    SortAsShown(*largestTable_);
    SortAsShown(*typesTable_);
    if (changed) {
        // Told last, so that a slot that asks Comparison() gets the new one and the window's own
        // models have already been given it.
        emit comparisonChanged(std::move(shown));
    }
}

}  // namespace qelm
