#include "views/windows/TForm2.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include <future>

#include "engine/ListingPool.h"
#include "engine/TreeScan.h"
#include "testsupport/MemoryFileSystem.h"
#include "viewlogic/FolderView.h"
#include "views/models/FileListModel.h"
#include "views/models/FolderTreeModel.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"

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

    // Rows count from 0 among the root's direct children, so after adding docs and work, Node(1)
    // is work.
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
    // The point lies 40 pixels under the last row. If it hit a node, the clicks would prove
    // nothing, so the test stops here.
    ASSERT_FALSE(tree()->indexAt(below).isValid());
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ControlModifier}) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, modifier, below);
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, modifier, below);
        EXPECT_EQ(tree()->selectionModel()->selectedIndexes(), QModelIndexList{work});
        EXPECT_EQ(tree()->currentIndex(), work);
    }
    // A click on a real node still moves the selection, which shows that the loop did not pass
    // merely because clicks were ignored.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree()->visualRect(Node(0)).center());
    EXPECT_EQ(tree()->selectionModel()->selectedIndexes(), QModelIndexList{Node(0)});
}

TEST_F(ScannedTree, KeepsTheSelectionOnAControlClickOfTheSelectedNode) {
    drive.addFolder("/", "docs");
    Scan();
    tree()->selectionModel()->setCurrentIndex(Node(0), QItemSelectionModel::ClearAndSelect);
    // Qt's standard handling lets a Control-click deselect the selected item; here the node has to
    // stay selected.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      tree()->visualRect(Node(0)).center());
    EXPECT_EQ(tree()->selectionModel()->selectedIndexes(), QModelIndexList{Node(0)});
}

TEST_F(ScannedTree, ShowsALongNameWholeWithAHorizontalScrollBar) {
    drive.addFolder("/", std::string(80, 'w'));
    drive.addFolder(drive.addFolder("/", "x"), std::string(90, 'y'));
    Scan();
    // Gives the least column width that shows a node's name in full. Pending events run first so
    // that the column has been resized. Subtracting the two left edges cancels any horizontal
    // scrolling and leaves the extra depth: 0 for Node(0), one indentation for a node inside
    // Node(1). Icons and margins are not counted, hence the at-least comparisons.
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

// The tree window showing its folders in the file list and capacity windows, with the files of
// large folders read on a pool of one thread, which the test can hold with a job of its own.
class LargeFolderTree : public ScannedTree {
  protected:
    LargeFolderTree() {
        const std::string large = drive.addFolder("/", "large");
        for (std::size_t f = 0; f <= TForm2::FilesShownAtOnce; ++f) {
            drive.addFile(large, "f" + std::to_string(f), static_cast<std::int64_t>(f % 977));
        }
        drive.addFile(drive.addFolder("/", "small"), "only.txt", 5);
        state.View.AttributeMask = 39;
        state.View.SortColumn = 2;  // by size: the view is sorted on the pool too
        form2.ShowFoldersIn(form3, form4);
        form2.MakeLargeViewsOn(pool);
        connect();
        Scan();
    }

    void connect() {
        QObject::connect(&form2, &TForm2::folderShown,
                         [this](std::size_t record) { shown.push_back(record); });
    }

    /// Holds the pool's thread until release().
    void hold() {
        opened = {};
        pool.post([opened = opened.get_future().share()] { opened.wait(); });
    }
    void release() { opened.set_value(); }

    /// Waits until every job posted so far has ended and what they handed over has come.
    void settle() {
        std::atomic<bool> done = false;
        pool.post([&done] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
        QCoreApplication::processEvents();
    }

    void Select(int row) {
        tree()->selectionModel()->setCurrentIndex(Node(row), QItemSelectionModel::ClearAndSelect);
    }

    std::size_t RecordOf(int row) const {
        return static_cast<std::size_t>(form2.TreeModel()->recordOf(Node(row)));
    }

    /// The file rows shown now, as texts.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int row = 1; row < form3.GridCells()->gridRowCount(); ++row) {
            for (int column = 0; column < FileListModel::Columns; ++column) {
                rows.emplace_back(form3.GridCells()->cellBytes(column, row));
            }
        }
        return rows;
    }

    /// The rows the view of the folder at `row` has, made at once.
    std::vector<std::string> RowsOf(int row) const {
        const FolderView view = BuildFolderView(state.Result, state.View, RecordOf(row));
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < view.rows.count(); ++i) {
            rows.emplace_back(view.rows.read(i));
        }
        return rows;
    }

    ListingPool pool{1};
    TForm3 form3{state.View, ComputeWindowLayout({640, 480}), &owner};
    TForm4 form4{ComputeWindowLayout({640, 480}), &owner};
    std::promise<void> opened;
    std::vector<std::size_t> shown;
};

TEST_F(LargeFolderTree, ShowsALargeFolderByNameAtOnceAndItsFilesOnceTheyAreRead) {
    hold();
    Select(0);
    EXPECT_EQ(form3.windowTitle(), QStringLiteral("ファイル   c:\\LARGE"));
    EXPECT_EQ(form3.GridCells()->gridRowCount(), 1);
    EXPECT_TRUE(shown.empty());
    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 60000));
    EXPECT_EQ(shown, std::vector<std::size_t>{RecordOf(0)});
    EXPECT_EQ(Rows(), RowsOf(0));
    EXPECT_EQ(form3.GridCells()->cellBytes(0, 1), "F0");

    // A small folder is shown at once, as before.
    Select(1);
    EXPECT_EQ(shown.back(), RecordOf(1));
    EXPECT_EQ(Rows(), RowsOf(1));
}

TEST_F(LargeFolderTree, ALaterChoiceDropsTheLargeFolderBeingRead) {
    hold();
    Select(0);
    Select(1);
    release();
    settle();
    EXPECT_EQ(shown, std::vector<std::size_t>{RecordOf(1)});
    EXPECT_EQ(Rows(), RowsOf(1));
}

// A change of the tables while a large folder waits to be read: the job lets them go, the
// folder is read again from the tables as they are once they are whole.
TEST_F(LargeFolderTree, TablesThatChangeAreLetGoAndTheFolderReadAgainOnceWhole) {
    hold();
    Select(0);
    form2.SetTablesBusy(true);
    release();
    settle();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(form3.GridCells()->gridRowCount(), 1);
    form2.SetTablesBusy(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 60000));
    EXPECT_EQ(Rows(), RowsOf(0));

    // Before a new scan clears them, nothing reads them any more.
    hold();
    Select(1);
    Select(0);
    form2.StopReadingTables();
    state.Result.FileTable.clear();
    release();
    settle();
    EXPECT_EQ(shown.back(), RecordOf(1));
    EXPECT_EQ(form3.GridCells()->gridRowCount(), 1);
}

}  // namespace
}  // namespace qelm
