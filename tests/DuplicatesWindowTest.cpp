/*
 * Runs the duplicates window against real files in a temporary folder. The fixture scans that
 * folder into the shared scan state, and each test then triggers the menu item and lets the event
 * loop run until the summary text and the jobs show that the search is done. The wrapped file
 * system can hold a search just before it reads contents, so a test can act while it is under way.
 * A scan has to be displayed before the menu item is used, as the search works on the tables of
 * that scan.
 */
#include "views/tools/DuplicatesWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <memory>
#include <string>

#include "Gate.h"
#include "TempFolder.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "platform/LinuxFileSystem.h"
#include "views/desktop/ScanActions.h"
#include "views/models/DuplicatesModel.h"
#include "views/models/FileListModel.h"
#include "views/models/FolderTreeModel.h"
#include "views/tools/DuplicateSearchJob.h"
#include "views/tools/SpaceTools.h"
#include "views/tools/TableJobs.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"

namespace qelm {
namespace {

// Milliseconds a wait may last before it fails. A wait ends as soon as its condition holds, so a
// large value costs nothing when tests pass.
constexpr int Patience = 60000;

/// The local file system, whose files' contents are read only once the gate is open, when a
/// gate is given.
class GatedFileSystem : public LinuxFileSystem {
  public:
    std::unique_ptr<DriveReader> openDrive(std::string_view root) override {
        // The reader shares the gate and the counter as they are now, so a gate set later has no
        // effect on a drive already opened.
        return std::make_unique<Reader>(LinuxFileSystem::openDrive(root), gate, reads);
    }

    std::shared_ptr<testing::Gate> gate;
    // Atomic because contents are opened on another thread while the test thread reads the count.
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);

  private:
    class Reader : public DriveReader {
      public:
        Reader(std::unique_ptr<DriveReader> drive, std::shared_ptr<testing::Gate> gate,
               std::shared_ptr<std::atomic<int>> reads)
            : drive_(std::move(drive)), gate_(std::move(gate)), reads_(std::move(reads)) {}
        // Not gated, so a scan can list folders while the gate is closed.
        std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) override {
            return drive_->openFolder(place);
        }
        std::unique_ptr<ContentFolder> openContents(const FolderPlace& place, ContentOpening& found,
                                                    int& error) override {
            if (gate_) {
                gate_->wait();
            }
            // Counted after the gate, so a count above zero proves that a reader got past it; an
            // opening that then fails is counted too.
            ++*reads_;
            return drive_->openContents(place, found, error);
        }

      private:
        std::unique_ptr<DriveReader> drive_;
        std::shared_ptr<testing::Gate> gate_;
        std::shared_ptr<std::atomic<int>> reads_;
    };
};

// A scanned folder shown in the tree, file list and capacity windows, with the space tools:
//   SAME1 100,000 and its copy DOCS\SAME2, also named WORK\SAME2; SMALL 10 bytes and its copies
//   DOCS\SMALL and WORK\SMALL; CHANGED and its copy WORK\CHANGED, which changes after the scan.
class DuplicatesWindowTest : public ::testing::Test {
  protected:
    DuplicatesWindowTest() {
        const std::string big(100000, 'b');
        Put("same1", big);
        Put("docs/same2", big);
        Put("small", "ten bytes!");
        Put("docs/small", "ten bytes!");
        Put("work/small", "ten bytes!");
        Put("changed", std::string(5000, 'c'));
        Put("work/changed", std::string(5000, 'c'));
        // Needs docs/same2 and the work folder to exist already. The eight names now stand for
        // seven files, since a hard link adds a name but no bytes.
        std::filesystem::create_hard_link(folder / "docs/same2", folder / "work/same2");
        form2.ShowFoldersIn(form3, form4);
        tools.AddMenu(menuBar, menuBar.addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"))->menuAction());
    }

    void Put(const std::string& name, const std::string& bytes) {
        const std::string path = folder / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testing::PutFile(path, bytes);
    }

    // Scans, rolls up and shows the result as the display command does.
    void Display() {
        // The tools are told before the tables are refilled and again once the totals are rolled
        // up, so they never search half-built tables.
        tools.ScanStarting();
        state.Run.CurrentDrive = "c:";
        state.Run.ContinueFlag = 1;
        state.View.AttributeMask = 39;
        NoLevelPause pause;
        TreeMake(state, files, ScanRoot{"c: [/]", folder.path()}, *form2.TreeModel(), pause);
        RollUpScan(state);
        state.Run.LastScannedDrive = state.Run.CurrentDrive;
        form2.show();
        form2.FocusTree();
        tools.ScanShown();
    }

    // Dereferenced unchecked, so the tests call this only after triggering the menu item.
    DuplicatesWindow& window() { return *tools.Duplicates(); }
    DuplicatesModel& groups() { return *window().Groups(); }

    // Needs both the final summary and idle jobs. The event loop runs meanwhile, which lets
    // results from other threads arrive; false means the time ran out.
    bool WaitFound() {
        return QTest::qWaitFor(
            [this] {
                return window().Summary()->text().startsWith(QStringLiteral("無駄な領域")) &&
                       tools.Jobs().idle();
            },
            Patience);
    }

    // With an invalid parent the row is a group's line; with a group's index it is one file of
    // that group.
    QStringList Line(const QModelIndex& parent, int row) {
        QStringList texts;
        for (int column = 0; column < DuplicatesModel::Columns; ++column) {
            texts << groups().index(row, column, parent).data().toString();
        }
        return texts;
    }

    testing::TempFolder folder;
    GatedFileSystem files;
    ScanState state;
    ListingPool pool{3};
    // Declared before the forms and tools that are given it, so they are destroyed first and it
    // never deletes members as its children.
    QWidget owner;
    const WindowLayout layout = ComputeWindowLayout({1024, 768});
    TForm2 form2{state.Result, state.View, layout, &owner};
    TForm3 form3{state.View, layout, &owner};
    TForm4 form4{layout, &owner};
    QMenuBar menuBar;
    // Last, so it is destroyed before the state, pool, file system and forms it was built from.
    SpaceTools tools{state, pool,  files,
                     form2, form3, ComputeToolWindowPlaces(QRect(0, 0, 1024, 768), layout),
                     &owner};
};

TEST_F(DuplicatesWindowTest, ListsTheGroupsByTheBytesTheyWasteAndEmptiesBeforeAScan) {
    Display();
    // One byte more than the scan recorded, so this file is left out as changed, and CHANGED, now
    // without a partner, forms no group.
    Put("work/changed", std::string(5001, 'c'));
    ASSERT_TRUE(tools.DuplicatesItem()->isEnabled());
    tools.DuplicatesItem()->trigger();
    ASSERT_TRUE(window().isVisible());
    ASSERT_TRUE(WaitFound());

    // One copy of each group is not waste: 100,000 for the one extra big file plus 2 x 10 for the
    // two extra small ones gives 100,020.
    EXPECT_EQ(window().Summary()->text(),
              QStringLiteral("無駄な領域 100,020 バイト (グループ 2 個)。除外したファイル: "
                             "スキャンの後に変わったもの 1 個、読めないもの 0 個"));
    EXPECT_FALSE(window().Progress()->isVisible());
    EXPECT_FALSE(window().StopButton()->isVisible());
    ASSERT_EQ(groups().rowCount(), 2);
    EXPECT_EQ(Line({}, 0), (QStringList{"同じ内容のファイル 2 個", "100,000", "100,000", "", ""}));
    EXPECT_EQ(Line({}, 1), (QStringList{"同じ内容のファイル 3 個", "10", "20", "", ""}));
    const QModelIndex same = groups().index(0, 0);
    // Two lines for three names, because the hard-linked names share one line.
    ASSERT_EQ(groups().rowCount(same), 2);
    EXPECT_EQ(Line(same, 0)[DuplicatesModel::Name], QStringLiteral("SAME1"));
    EXPECT_EQ(Line(same, 1)[DuplicatesModel::Name], QStringLiteral("SAME2  (名前 2 個)"));
    EXPECT_EQ(Line(same, 1)[DuplicatesModel::Folder], QStringLiteral("c:\\DOCS"));
    const QModelIndex small = groups().index(1, 0);
    ASSERT_EQ(groups().rowCount(small), 3);
    const QStringList folders = {"c:", "c:\\DOCS", "c:\\WORK"};
    for (int row = 0; row < 3; ++row) {
        const QStringList line = Line(small, row);
        EXPECT_EQ(line[DuplicatesModel::Name], QStringLiteral("SMALL"));
        EXPECT_EQ(line[DuplicatesModel::Size], QStringLiteral("10"));
        EXPECT_EQ(line[DuplicatesModel::Wasted], QString());
        EXPECT_EQ(line[DuplicatesModel::Folder], folders[row]);
    }

    // A file chosen is chosen in the tree and the file list.
    QTreeView* tree = window().Tree();
    tree->expandAll();
    tree->setCurrentIndex(groups().index(1, 0, small));
    const QModelIndexList chosen = form2.TreeView1()->selectionModel()->selectedRows();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].data().toString(), QStringLiteral("DOCS"));
    const QModelIndex file = form3.StringGrid1()->currentIndex();
    ASSERT_TRUE(file.isValid());
    // The cells count rows one higher than the view's index does.
    EXPECT_EQ(form3.GridCells()->cell(0, file.row() + 1), QStringLiteral("SMALL"));
    // The files chosen are what the actions act on; a group's line is none of them.
    tree->selectionModel()->select(groups().index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select adds to the selection, so a group's line and one file are both selected here, yet one
    // file is counted.
    EXPECT_EQ(window().ChosenFiles().size(), 1u);

    // Opened again, it keeps what it found for the scan shown.
    tools.HideWindows();
    tools.DuplicatesItem()->trigger();
    // Checked without waiting, so the groups must still be there rather than found anew.
    EXPECT_EQ(groups().rowCount(), 2);

    tools.ScanStarting();
    EXPECT_EQ(groups().rowCount(), 0);
    EXPECT_TRUE(window().Summary()->text().isEmpty());
    EXPECT_FALSE(tools.DuplicatesItem()->isEnabled());
    // A scan shown while the window is open searches its tables.
    tools.ScanShown();
    ASSERT_TRUE(WaitFound());
    // The tables still hold the old size of work/changed, so it is left out again.
    EXPECT_EQ(groups().rowCount(), 2);
}

TEST_F(DuplicatesWindowTest, StopEndsTheSearchAtOnceAndDropsWhatItFinds) {
    // Set before any drive is opened, since readers take the gate at opening.
    files.gate = std::make_shared<testing::Gate>();
    Display();
    tools.DuplicatesItem()->trigger();
    // The files are gathered, and the search waits at its first file.
    ASSERT_TRUE(QTest::qWaitFor([this] { return tools.DuplicatesJob().Running(); }, Patience));
    EXPECT_TRUE(window().Progress()->isVisible());
    EXPECT_TRUE(window().StopButton()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return window().Summary()->text().contains(QStringLiteral("0 / 7 ファイル")); },
        Patience))
        << window().Summary()->text().toStdString();

    QTest::mouseClick(window().StopButton(), Qt::LeftButton);
    // Checked while the gate is still closed: stopping must not wait for the blocked reader.
    EXPECT_FALSE(tools.DuplicatesJob().Running());
    EXPECT_EQ(window().Summary()->text(), QStringLiteral("中止しました...."));
    EXPECT_FALSE(window().StopButton()->isVisible());

    // What the search given up goes on to read is never shown.
    const std::shared_ptr<std::atomic<int>> reads = files.reads;
    files.gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *reads > 0; }, Patience));
    // Handles events already posted, so a late result would show up before the checks below.
    QTest::qWait(0);
    EXPECT_EQ(window().Summary()->text(), QStringLiteral("中止しました...."));
    EXPECT_EQ(groups().rowCount(), 0);

    // Opened again, it searches again.
    tools.DuplicatesItem()->trigger();
    ASSERT_TRUE(WaitFound());
    // Nothing was altered after this scan, so the CHANGED pair is a group too.
    EXPECT_EQ(groups().rowCount(), 3);
}

}  // namespace
}  // namespace qelm
