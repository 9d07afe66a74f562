/*
 * Shows the scan's folders as a tree and drives the file list and capacity windows from its
 * selection. A selection change runs TreeView1Change, which turns the node into a folder record
 * and either builds the view at once or hands it to the view maker, emitting folderShown when the
 * files are displayed. The two target windows must be given through ShowFoldersIn first, or a
 * selection shows nothing. While the tables are busy a change is only noted, then replayed once.
 * Place and ReturnTo carry the user's position from one scan to the next by folder location, since
 * a record number means something only in its own table.
 */
#include "views/windows/TForm2.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "engine/TextFormat.h"
#include "viewlogic/FolderView.h"
#include "views/desktop/CloseBoxHides.h"
#include "views/desktop/FolderViewMaker.h"
#include "views/desktop/GuardedHandler.h"
#include "views/desktop/RealPlaceMenu.h"
#include "views/desktop/WindowPlacement.h"
#include "views/models/FolderTreeModel.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/FolderTreeView.h"
#include "views/widgets/Fonts.h"
#include "views/widgets/ShareBarDelegate.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"

namespace qelm {

namespace {

/// The room a cell needs beside its text: the style's margins on either side, and a little air.
constexpr int FigurePadding = 12;

/// The width of the widest text with as many digits and separators as `figure`: each digit
/// taken as the widest digit of the font, so that any figure up to `figure` fits.
int WidestFigureWidth(const QFontMetrics& metrics, QString figure) {
    // Starts from 0 and lets a digit replace it only when strictly wider. If 8 is the widest,
    // "1,204" is measured as "8,888"; the separators keep their own width.
    QChar widestDigit = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widestDigit)) {
            widestDigit = QChar(digit);
        }
    }
    for (QChar& c : figure) {
        if (c.isDigit()) {
            c = widestDigit;
        }
    }
    return metrics.horizontalAdvance(figure);
}

}  // namespace

// The result and the options are kept by reference, so both must outlive the window, and a later
// selection reads them as they are by then.
TForm2::TForm2(const ScanResult& result, const ViewOptions& options, const WindowLayout& layout,
               QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      result_(result),
      options_(options),
      treeModel_(new FolderTreeModel(result, this)),
      treeView1_(new FolderTreeView(this)),
      headerMenu_(new QMenu(this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("フォールダ構造"));
    UseWindowFont(*this);
    PlaceWindow(*this, layout.treeWindow);
    new CloseBoxHides(*this);

    treeView1_->setObjectName(QStringLiteral("TreeView1"));
    treeView1_->setModel(treeModel_);
    treeView1_->setHeaderHidden(true);
    treeView1_->setIndentation(19);
    treeView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeView1_->setSelectionMode(QAbstractItemView::SingleSelection);
    treeView1_->setUniformRowHeights(true);  // keeps large trees fast
    // Through this the tree's focus events reach eventFilter.
    treeView1_->installEventFilter(this);
    // Must follow setModel, which gives the view the selection model that is listened to here.
    ConnectGuarded(treeView1_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &TForm2::TreeView1Change);

    // The size columns come with the scan's totals.
    treeView1_->setItemDelegateForColumn(FolderTreeModel::ShareColumn,
                                         new ShareBarDelegate(treeView1_));
    treeView1_->header()->setSectionsClickable(true);
    treeView1_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The signal connected next reports only later changes, so the present state is applied here
    // first.
    ShowTotalsColumns();
    connect(treeModel_, &FolderTreeModel::totalsChanged, this, &TForm2::ShowTotalsColumns);
    connect(treeView1_->header(), &QHeaderView::sectionClicked, this, &TForm2::HeaderClicked);
    // The header's context menu adds the columns the tree does not show at first.
    headerMenu_->setObjectName(QStringLiteral("HeaderMenu"));
    QAction* newest = headerMenu_->addAction(QStringLiteral("最終更新"));
    newest->setCheckable(true);
    connect(newest, &QAction::toggled, this, [this](bool shown) {
        treeModel_->ShowNewestColumn(shown);
        // The tree window is narrow: the column chosen is brought into sight.
        const QModelIndex current = treeView1_->currentIndex();
        // The index to scroll to exists only while the model has the newest column. With no
        // current node, the first top-level row stands in for it.
        if (shown && treeModel_->columnCount() > FolderTreeModel::NewestColumn) {
            treeView1_->scrollTo(current.isValid()
                                     ? current.siblingAtColumn(FolderTreeModel::NewestColumn)
                                     : treeModel_->index(0, FolderTreeModel::NewestColumn));
        }
    });
    treeView1_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        treeView1_->header(), &QHeaderView::customContextMenuRequested, this,
        [this](const QPoint& at) { headerMenu_->popup(treeView1_->header()->mapToGlobal(at)); });

    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(treeView1_);
}

// Only the addresses are kept, so both windows must outlive the selections made here. The call
// shows nothing by itself; a folder already selected appears with the next selection change.
void TForm2::ShowFoldersIn(TForm3& files, TForm4& capacity) {
    files_ = &files;
    capacity_ = &capacity;
}

void TForm2::MakeLargeViewsOn(ListingPool& pool) {
    // Deleting null does nothing, so the first call needs no test; a later call replaces the maker
    // along with the pool it uses.
    delete viewMaker_;
    viewMaker_ = new FolderViewMaker(pool, result_, this);
}

void TForm2::StopReadingTables() {
    if (viewMaker_ != nullptr) {
        viewMaker_->stopReading();
    }
}

RealPlaceMenu& TForm2::OfferRealPlaces(FileSystem& fileSystem) {
    return *new RealPlaceMenu(*treeView1_, fileSystem, [this](const QModelIndex& index) {
        const auto record = static_cast<std::size_t>(treeModel_->recordOf(index));
        const QModelIndex parent = index.parent();
        std::vector<std::size_t> siblings;
        // A node without a parent skips the loop: its sibling list stays empty and its parent
        // record is 0.
        for (int row = 0; parent.isValid() && row < treeModel_->rowCount(parent); ++row) {
            siblings.push_back(
                static_cast<std::size_t>(treeModel_->recordOf(treeModel_->index(row, 0, parent))));
        }
        // In the table's order, the order the parent listed them, whatever order the tree shows.
        std::sort(siblings.begin(), siblings.end());
        const std::size_t parentRecord =
            parent.isValid() ? static_cast<std::size_t>(treeModel_->recordOf(parent)) : 0;
        return std::optional(FolderNodePlace(result_.FolderTable, record, parentRecord, siblings));
    });
}

void TForm2::ClearSelection() {
    // Drops the current index as well as the selection. The selectionChanged this raises finds no
    // node selected, so the two windows keep what they show.
    treeView1_->selectionModel()->clear();
}

void TForm2::FocusTree() {
    activateWindow();
    treeView1_->setFocus(Qt::OtherFocusReason);
    // The focus event comes only once the window is active, which the platform may delay.
    SelectRootIfNoneSelected();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == treeView1_ && event->type() == QEvent::FocusIn) {
        SelectRootIfNoneSelected();
    }
    // The base class lets the event pass, so the tree still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void TForm2::SelectRootIfNoneSelected() {
    const QModelIndex root = treeModel_->index(0, 0);
    // An empty tree has no valid root. An existing selection is left alone, so regaining the focus
    // does not throw the user back to the root.
    if (root.isValid() && !treeView1_->selectionModel()->hasSelection()) {
        treeView1_->selectionModel()->setCurrentIndex(root, QItemSelectionModel::ClearAndSelect);
    }
}

void TForm2::ShowTotalsColumns() {
    const bool shown = treeModel_->HasTotals();
    treeView1_->setHeaderHidden(!shown);
    QHeaderView* header = treeView1_->header();
    header->setSortIndicatorShown(shown && treeModel_->SortColumn() != FolderTreeModel::NameColumn);
    if (!shown) {
        return;
    }
    if (treeModel_->SortColumn() != FolderTreeModel::NameColumn) {
        header->setSortIndicator(treeModel_->SortColumn(), Qt::DescendingOrder);
    }
    // The name column keeps fitting its names; the others take what their widest text needs,
    // and at least what their headers do. The largest figures are the roots', so that no row
    // is measured.
    const QFontMetrics metrics = treeView1_->fontMetrics();
    const SubtreeTotals largest = treeModel_->LargestTotals();
    // An entry's position is its column less SizeColumn. A column added to the model needs its
    // entry here at the matching position, or the loop below reads the wrong width or runs past
    // the end.
    const int widths[] = {
        WidestFigureWidth(metrics, Utf8Text(FormatThousandsOrZero(largest.bytes))) + FigurePadding,
        metrics.horizontalAdvance(QStringLiteral("100.0%")) + 40,
        WidestFigureWidth(metrics, Utf8Text(FormatThousandsOrZero(largest.files))) + FigurePadding,
        WidestFigureWidth(metrics, Utf8Text(FormatFileDate({2000, 12, 28, 23, 58, 0}))) +
            FigurePadding};
    for (int column = FolderTreeModel::SizeColumn; column < treeModel_->columnCount(); ++column) {
        // Fixed keeps the user from dragging the width but still obeys resizeSection. A widest
        // figure of 70 pixels becomes 82 with the padding; if the header needs 90, the column gets
        // 90.
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, std::max(widths[column - FolderTreeModel::SizeColumn],
                                               header->sectionSizeHint(column)));
    }
}

void TForm2::HeaderClicked(int section) {
    // The model is reordered first, because ShowTotalsColumns reads the sort column back from it.
    treeModel_->SortBy(section);
    ShowTotalsColumns();  // the sort indicator, and the room the headers need for it
}

void TForm2::SelectFolder(std::size_t record) {
    const QModelIndex node = treeModel_->indexOfRecord(record);
    if (!node.isValid()) {
        return;
    }
    // Starts at the parent, so the node itself stays open or closed as it was.
    for (QModelIndex above = node.parent(); above.isValid(); above = above.parent()) {
        treeView1_->expand(above);
    }
    // The selection change raised here is what shows the folder, through TreeView1Change. If the
    // whole row is already selected, nothing changes and the folder is not shown anew;
    // ClearSelection beforehand forces it.
    treeView1_->selectionModel()->setCurrentIndex(
        node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    treeView1_->scrollTo(node);
}

std::vector<std::size_t> TForm2::ChosenFolders() const {
    std::vector<std::size_t> records;
    for (const QModelIndex& node : treeView1_->selectionModel()->selectedIndexes()) {
        // A folder selected by its whole row has one index per column; taking column 0 alone lists
        // it once.
        if (node.column() == 0) {
            records.push_back(static_cast<std::size_t>(treeModel_->recordOf(node)));
        }
    }
    return records;
}

TreePlace TForm2::Place() const {
    TreePlace place;
    const FolderTable& folders = result_.FolderTable;
    // Copies the location into a string of its own, because the place must remain valid when the
    // table is filled anew.
    const auto locationOf = [&](const QModelIndex& index) {
        return std::string(folders.location(static_cast<std::size_t>(treeModel_->recordOf(index))));
    };
    // Only the open nodes are walked into: a tree of many folders has few of them open.
    std::vector<QModelIndex> open;
    const QModelIndex root = treeModel_->index(0, 0);
    if (root.isValid() && treeView1_->isExpanded(root)) {
        open.push_back(root);
    }
    // Each open node is written out before its children are looked at, so ReturnTo opens folders
    // from the top down. A folder left open beneath a closed one is not reached and so not
    // recorded.
    while (!open.empty()) {
        const QModelIndex node = open.back();
        open.pop_back();
        place.opened.push_back(locationOf(node));
        for (int row = 0; row < treeModel_->rowCount(node); ++row) {
            const QModelIndex child = treeModel_->index(row, 0, node);
            if (treeView1_->isExpanded(child)) {
                open.push_back(child);
            }
        }
    }
    const QModelIndexList selected = treeView1_->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) {
        const QModelIndex node = selected.first().siblingAtColumn(0);
        place.selection.push_back(locationOf(node));
        const QModelIndex parent = node.parent();
        // For row 2 of five siblings the candidates are the node itself, row 3, row 1, then the
        // folders above up to the top. At row 0 the row before is -1 and is left out; a node
        // without a parent has no neighbours at all.
        for (const int row : {node.row() + 1, node.row() - 1}) {
            if (parent.isValid() && row >= 0 && row < treeModel_->rowCount(parent)) {
                place.selection.push_back(locationOf(treeModel_->index(row, 0, parent)));
            }
        }
        for (QModelIndex above = parent; above.isValid(); above = above.parent()) {
            place.selection.push_back(locationOf(above));
        }
    }
    place.scroll = treeView1_->verticalScrollBar()->value();
    place.sortColumn = treeModel_->SortColumn();
    return place;
}

bool TForm2::ReturnTo(const TreePlace& place) {
    const FolderTable& folders = result_.FolderTable;
    if (place.sortColumn != FolderTreeModel::NameColumn) {
        treeModel_->SortOnceTotalsCome(place.sortColumn);
    }
    for (const std::string& location : place.opened) {
        if (const std::optional<std::size_t> record = folders.recordAt(location)) {
            treeView1_->expand(treeModel_->indexOfRecord(*record));
        }
    }
    // The first candidate that still exists ends the search. If the saved folder is gone and the
    // one after it remains, that one is selected and the result is false; with no candidate left,
    // nothing is selected and the result is false as well.
    bool same = false;
    for (const std::string& location : place.selection) {
        if (const std::optional<std::size_t> record = folders.recordAt(location)) {
            SelectFolder(*record);
            same = location == place.selection.front();
            break;
        }
    }
    // Comes after the selection, since SelectFolder scrolls to its node and would otherwise undo
    // the saved position. The scroll bar limits a value beyond its range.
    treeView1_->verticalScrollBar()->setValue(place.scroll);
    return same;
}

void TForm2::SetTablesBusy(bool busy) {
    tablesBusy_ = busy;
    if (busy && viewMaker_ != nullptr && viewMaker_->making()) {
        // Made again from the tables as they are once they are whole.
        viewMaker_->stopReading();
        changeWaiting_ = true;
    }
    // By now tablesBusy_ is false; otherwise TreeView1Change would just note the change again.
    // However many selections came in the meantime, only the present one is shown.
    if (!busy && changeWaiting_) {
        changeWaiting_ = false;
        RunGuarded(this, [this] { TreeView1Change(); });
    }
}

void TForm2::TreeView1Change() {
    if (tablesBusy_) {
        changeWaiting_ = true;
        return;
    }
    const QModelIndexList selected = treeView1_->selectionModel()->selectedIndexes();
    if (selected.isEmpty() || files_ == nullptr || capacity_ == nullptr) {
        return;
    }
    const auto record = static_cast<std::size_t>(treeModel_->recordOf(selected.first()));
    const FolderTable& folders = result_.FolderTable;
    // The difference is the folder's number of files: 20000 are still built here, 20001 go to the
    // maker. Without a maker, a folder of any size is built here.
    if (viewMaker_ == nullptr ||
        folders.endFile(record) - folders.firstFile(record) <= FilesShownAtOnce) {
        if (viewMaker_ != nullptr) {
            // A large folder chosen earlier may still be in the making; its files must not arrive
            // later and replace this folder's.
            viewMaker_->drop();
        }
        FolderView view = BuildFolderView(result_, options_, record);
        // Record 0 is the drive root, the one folder for which the capacity window shows the
        // scan's coverage.
        capacity_->ShowFolder(view.capacityLabels, record == 0);
        // The file list moves parts out of the view, so it is the last to use it.
        files_->ShowFolder(view);
        emit folderShown(record);
        return;
    }
    // The folder's name and totals at once; its files once they are read.
    const FolderHeading heading = HeadingOfFolder(folders, record);
    capacity_->ShowFolder(heading.capacityLabels, record == 0);
    files_->ShowHeading(heading.caption);
    // The record is captured by value, as this function has returned by the time files read later
    // arrive. Listeners to folderShown therefore hear of a large folder when its files are in the
    // grid, not when its heading appears.
    viewMaker_->make(record, options_, [this, record](FolderView& view) {
        files_->ShowFolder(view);
        emit folderShown(record);
    });
}

}  // namespace qelm
