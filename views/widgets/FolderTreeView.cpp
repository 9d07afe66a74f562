#include "views/widgets/FolderTreeView.h"

#include <QHeaderView>

namespace qelm {

FolderTreeView::FolderTreeView(QWidget* parent) : QTreeView(parent) {
    setTextElideMode(Qt::ElideNone);
    // The one column is as wide as its widest shown node, not as the window.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QItemSelectionModel::SelectionFlags FolderTreeView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    if (!index.isValid() || command.testFlag(QItemSelectionModel::Deselect)) {
        return QItemSelectionModel::NoUpdate;
    }
    return command;
}

}  // namespace qelm
