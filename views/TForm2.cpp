/*
 * Builds the folder tree window: one tree view over the whole client area, showing a model that
 * starts without nodes. Model and view are children of the window, so Qt deletes them with it.
 */
#include "views/TForm2.h"

#include <QTreeView>
#include <QVBoxLayout>

#include "views/FolderTreeModel.h"
#include "views/WindowPlacement.h"

namespace qelm {

TForm2::TForm2(const ScanState& state, const WindowLayout& layout, QWidget* owner)
    : QWidget(owner, ResultWindowFlags()),
      treeModel_(new FolderTreeModel(state, this)),
      treeView1_(new QTreeView(this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("フォールダ構造"));
    PlaceWindow(*this, layout.treeWindow);

    treeView1_->setObjectName(QStringLiteral("TreeView1"));
    treeView1_->setModel(treeModel_);
    treeView1_->setHeaderHidden(true);
    treeView1_->setIndentation(19);
    treeView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeView1_->setSelectionMode(QAbstractItemView::SingleSelection);
    treeView1_->setUniformRowHeights(true);  // keeps large trees fast

    auto* fill = new QVBoxLayout(this);
    // A layout has margins by default, which would leave a border around the tree.
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(treeView1_);
}

}  // namespace qelm
