#pragma once

#include <QWidget>

#include "engine/ScanState.h"
#include "views/WindowLayout.h"

class QTreeView;

namespace qelm {

class FolderTreeModel;

/// The folder tree window "フォールダ構造": the tree of the last scan, one node per folder.
class TForm2 : public QWidget {
    Q_OBJECT

  public:
    /// The hidden tree window of `owner`, placed by `layout`; its nodes refer to `state`'s
    /// `NodeIndexStore`.
    TForm2(const ScanState& state, const WindowLayout& layout, QWidget* owner);

    /// The tree view that fills the window.
    QTreeView* TreeView1() const { return treeView1_; }

    /// The tree the scan fills.
    FolderTreeModel* TreeModel() const { return treeModel_; }

  private:
    FolderTreeModel* treeModel_;
    QTreeView* treeView1_;
};

}  // namespace qelm
