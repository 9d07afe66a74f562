#include "views/windows/TForm2.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include "engine/TreeScan.h"
#include "testsupport/MemoryFileSystem.h"
#include "views/models/FolderTreeModel.h"

namespace qelm {
namespace {

TEST(TForm2, IsAHiddenTreeWindowPlacedByTheLayout) {
    QWidget owner;
    ScanState state;
    TForm2 form2(state.Result, state.View, ComputeWindowLayout({1024, 768}), &owner);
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
    TForm2 form2(state.Result, state.View, ComputeWindowLayout({640, 480}), &owner);
    QTreeView* tree = form2.TreeView1();
    EXPECT_EQ(tree->objectName(), QStringLiteral("TreeView1"));
    EXPECT_EQ(tree->model(), form2.TreeModel());
    EXPECT_EQ(tree->indentation(), 19);
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    form2.show();
    EXPECT_EQ(tree->geometry(), form2.rect());
}

// The tree window on a 640 x 480 screen after a scan of `drive`, shown with the root expanded.
class ScannedTree : public ::testing::Test {
  protected:
    void Scan() {
        state.Run.CurrentDrive = "c:";
        state.Run.ContinueFlag = 1;
        NoLevelPause pause;
        TreeMake(state, drive, ScanRoot{"c: [/]", "/"}, *form2.TreeModel(), pause);
        form2.show();
        tree()->expand(form2.TreeModel()->index(0, 0));
    }

    QTreeView* tree() const { return form2.TreeView1(); }

    QModelIndex Node(int row) const {
        return form2.TreeModel()->index(row, 0, form2.TreeModel()->index(0, 0));
    }

    MemoryFileSystem drive;
    ScanState state;
    QWidget owner;
    TForm2 form2{state.Result, state.View, ComputeWindowLayout({640, 480}), &owner};
};

TEST_F(ScannedTree, KeepsTheSelectionOnAClickBelowTheLastNode) {
    drive.addFolder("/", "docs");
    drive.addFolder("/", "work");
    Scan();
    const QModelIndex work = Node(1);
    tree()->selectionModel()->setCurrentIndex(work, QItemSelectionModel::ClearAndSelect);
    const QRect last = tree()->visualRect(work);
    const QPoint below(last.left() + 4, last.bottom() + 40);
    ASSERT_FALSE(tree()->indexAt(below).isValid());
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ControlModifier}) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, modifier, below);
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, modifier, below);
        EXPECT_EQ(tree()->selectionModel()->selectedIndexes(), QModelIndexList{work});
        EXPECT_EQ(tree()->currentIndex(), work);
    }
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree()->visualRect(Node(0)).center());
    EXPECT_EQ(tree()->selectionModel()->selectedIndexes(), QModelIndexList{Node(0)});
}

TEST_F(ScannedTree, KeepsTheSelectionOnAControlClickOfTheSelectedNode) {
    drive.addFolder("/", "docs");
    Scan();
    tree()->selectionModel()->setCurrentIndex(Node(0), QItemSelectionModel::ClearAndSelect);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      tree()->visualRect(Node(0)).center());
    EXPECT_EQ(tree()->selectionModel()->selectedIndexes(), QModelIndexList{Node(0)});
}

TEST_F(ScannedTree, ShowsALongNameWholeWithAHorizontalScrollBar) {
    drive.addFolder("/", std::string(80, 'w'));
    drive.addFolder(drive.addFolder("/", "x"), std::string(90, 'y'));
    Scan();
    const auto wholeWidth = [&](const QModelIndex& node) {
        QCoreApplication::processEvents();
        return tree()->visualRect(node).left() - tree()->visualRect(Node(0)).left() +
               tree()->indentation() +
               tree()->fontMetrics().horizontalAdvance(node.data().toString());
    };
    ASSERT_EQ(Node(0).data().toString().toStdString(), std::string(80, 'W'));
    ASSERT_GT(wholeWidth(Node(0)), tree()->viewport()->width());
    EXPECT_GE(tree()->columnWidth(0), wholeWidth(Node(0)));
    EXPECT_EQ(tree()->textElideMode(), Qt::ElideNone);
    EXPECT_TRUE(tree()->horizontalScrollBar()->isVisible());
    EXPECT_GT(tree()->horizontalScrollBar()->maximum(), 0);

    // A deeper, longer name widens the column when its folder is opened.
    tree()->expand(Node(1));
    const QModelIndex deep = form2.TreeModel()->index(0, 0, Node(1));
    EXPECT_GE(tree()->columnWidth(0), wholeWidth(deep));
}

// Each size column is as wide as its largest figure (the root's) needs, with the style's margins
// around it, and never narrower than its header, the sort indicator included.
TEST_F(ScannedTree, SizesTheTotalsColumnsToTheirWidestFigures) {
    drive.addFolder("/", "docs");
    drive.addFolder("/", "work");
    Scan();
    FolderTreeModel& model = *form2.TreeModel();
    const int margins =
        2 * (tree()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree()) + 1);
    const auto fits = [&](const QModelIndex& node, int column) {
        const QString text = node.siblingAtColumn(column).data().toString();
        return tree()->columnWidth(column) >=
               tree()->fontMetrics().horizontalAdvance(text) + margins;
    };
    const struct {
        SubtreeTotals root, docs;
    } cases[] = {
        {{18446744073709551615ULL, 123456789012, 2}, {8888888888888888888ULL, 99999999999, 0}},
        {{1234567890123, 10000000, 2}, {999999999999, 9999999, 0}},
        {{5, 1, 2}, {4, 1, 0}},
        {{0, 0, 2}, {0, 0, 0}},
    };
    const std::size_t records = state.Result.FolderTable.recordCount();
    ASSERT_EQ(records, 3U);
    for (const auto& c : cases) {
        model.SetTotals({c.root, c.docs, {}});
        for (const int column : {FolderTreeModel::SizeColumn, FolderTreeModel::FilesColumn}) {
            EXPECT_TRUE(fits(model.index(0, 0), column)) << column << " " << c.root.bytes;
            EXPECT_TRUE(fits(Node(0), column)) << column << " " << c.docs.bytes;
        }
        for (const int column : {FolderTreeModel::NameColumn, FolderTreeModel::SizeColumn,
                                 FolderTreeModel::FilesColumn}) {
            emit tree()->header()->sectionClicked(column);
            for (int shown = FolderTreeModel::SizeColumn; shown < FolderTreeModel::Columns;
                 ++shown) {
                EXPECT_GE(tree()->columnWidth(shown), tree()->header()->sectionSizeHint(shown))
                    << shown << " sorted by " << column;
            }
        }
    }
    // A narrow figure gives a narrow column: the room goes to the names.
    model.SetTotals({{5, 1, 2}, {4, 1, 0}, {}});
    const int narrow = tree()->columnWidth(FolderTreeModel::SizeColumn);
    model.SetTotals({{1234567890123, 1, 2}, {4, 1, 0}, {}});
    EXPECT_LT(narrow, tree()->columnWidth(FolderTreeModel::SizeColumn));
}

TEST_F(ScannedTree, NeedsNoHorizontalScrollBarForShortNames) {
    drive.addFolder("/", "docs");
    Scan();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tree()->horizontalScrollBar()->isVisible());
}

}  // namespace
}  // namespace qelm
