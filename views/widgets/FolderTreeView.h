#pragma once

#include <QTreeView>

namespace qelm {

/// The folder tree's view, behaving as the platform's tree control: a click beside the nodes
/// or a control-click on the selected node keeps the selection, and every node's text is shown
/// whole, with a horizontal scroll bar where the widest one needs it.
class FolderTreeView : public QTreeView {
    Q_OBJECT

  public:
    explicit FolderTreeView(QWidget* parent = nullptr);

  protected:
    /// Only a node selects, and nothing deselects.
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;
};

}  // namespace qelm
