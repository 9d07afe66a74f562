#include "views/TForm2.h"

#include <gtest/gtest.h>

#include <QTreeView>

#include "views/FolderTreeModel.h"

namespace qelm {
namespace {

TEST(TForm2, IsAHiddenTreeWindowPlacedByTheLayout) {
    QWidget owner;
    ScanState state;
    TForm2 form2(state, ComputeWindowLayout({1024, 768}), &owner);
    EXPECT_EQ(form2.windowTitle(), QStringLiteral("フォールダ構造"));
    EXPECT_FALSE(form2.isVisible());
    EXPECT_TRUE(form2.isWindow());
    EXPECT_TRUE(form2.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form2.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form2.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form2.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(form2.frameGeometry(), QRect(0, 0, 340, 674));
}

TEST(TForm2, HasATreeOfFoldersThatFillsIt) {
    QWidget owner;
    ScanState state;
    TForm2 form2(state, ComputeWindowLayout({640, 480}), &owner);
    QTreeView* tree = form2.TreeView1();
    EXPECT_EQ(tree->objectName(), QStringLiteral("TreeView1"));
    EXPECT_EQ(tree->model(), form2.TreeModel());
    EXPECT_EQ(tree->indentation(), 19);
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    form2.show();
    EXPECT_EQ(tree->geometry(), form2.rect());
}

}  // namespace
}  // namespace qelm
