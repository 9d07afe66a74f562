/*
 * Shows a table of file types above a table of files, with a splitter between them. Choosing a
 * type's row sends its extension out as typeChosen(); the code here does not fill either table, so
 * the files below change only when they are set through FileTable().
 */
#include "views/tools/FileTypesWindow.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "views/models/FileTypesModel.h"
#include "views/tools/RankedFilesTable.h"
#include "views/widgets/ShareBarDelegate.h"
#include "views/desktop/WindowPlacement.h"

namespace qelm {

FileTypesWindow::FileTypesWindow(const QRect& place, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      types_(new FileTypesModel(this)),
      typeTable_(new QTableView(this)),
      fileTable_(new RankedFilesTable(this)) {
    setObjectName(QStringLiteral("FileTypesWindow"));
    setWindowTitle(QStringLiteral("ファイルの種類"));
    PlaceWindow(*this, place);

    // Set before the connection below, which needs the selection model that this call makes.
    typeTable_->setModel(types_);
    typeTable_->setShowGrid(false);
    typeTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    typeTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    typeTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    typeTable_->setWordWrap(false);
    typeTable_->verticalHeader()->hide();
    typeTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    typeTable_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    typeTable_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    typeTable_->horizontalHeader()->setHighlightSections(false);
    typeTable_->horizontalHeader()->setStretchLastSection(true);
    // The table is the delegate's parent because a view does not own the delegates it is given.
    typeTable_->setItemDelegateForColumn(FileTypesModel::Share, new ShareBarDelegate(typeTable_));
    const QFontMetrics metrics = fontMetrics();
    // Widths are measured in the window's font from sample texts: twelve wide letters for the
    // type, and the longest figures expected for the counts and bytes.
    typeTable_->setColumnWidth(FileTypesModel::Type,
                               metrics.horizontalAdvance(QStringLiteral("M")) * 12);
    typeTable_->setColumnWidth(FileTypesModel::Files,
                               metrics.horizontalAdvance(QStringLiteral("99,999,999")) + 16);
    typeTable_->setColumnWidth(FileTypesModel::Bytes,
                               metrics.horizontalAdvance(QStringLiteral("9,999,999,999,999")) + 12);
    connect(typeTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The current row can also become none, for example when it is cleared; there is
                // no type to tell then.
                if (current.isValid()) {
                    emit typeChosen(types_->rowAt(current.row()).fileExt);
                }
            });

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(typeTable_);
    split->addWidget(fileTable_);
    // Neither table can be dragged down to nothing, so both stay in reach.
    split->setChildrenCollapsible(false);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(split);
}

}  // namespace qelm
