#include "views/tools/SpaceTools.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <future>
#include <utility>

#include "HostileNames.h"
#include "engine/TextFormat.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "testsupport/MemoryFileSystem.h"
#include "viewlogic/CapacityPie.h"
#include "viewlogic/ScanCoverage.h"
#include "viewlogic/TreemapLayout.h"
#include "views/desktop/RealPlaceMenu.h"
#include "views/desktop/ScanActions.h"
#include "views/models/FileAgesModel.h"
#include "views/models/FileListModel.h"
#include "views/models/FileTypesModel.h"
#include "views/models/FolderTreeModel.h"
#include "views/models/FoundNamesModel.h"
#include "views/models/RankedFilesModel.h"
#include "views/tools/DuplicatesWindow.h"
#include "views/tools/FileAgesWindow.h"
#include "views/tools/FileTypesWindow.h"
#include "views/tools/LargestFilesWindow.h"
#include "views/tools/NameSearchTool.h"
#include "views/tools/NameSearchWindow.h"
#include "views/tools/RankedFilesTable.h"
#include "views/tools/TableJobs.h"
#include "views/tools/TreemapWindow.h"
#include "views/widgets/TreemapView.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"

namespace qelm {
namespace {

// In milliseconds. It is a limit and not a delay: each wait ends as soon as its condition holds.
constexpr int Patience = 60000;

// A scanned and rolled-up drive shown in the tree, file list and capacity windows, with the
// space tools beside them:
//   ROOT.TXT 10; DOCS: A.TXT 300, B.JPG 5000, C.TXT 300, OLD: D.JPG 7000;
//   MUSIC: G.MP3 4000; WORK: E.BIN 20000, F 2000 (hidden).
class SpaceToolsTest : public ::testing::Test {
  protected:
    // The names are given in lower case, while the tests look for the upper case the scan stores.
    // The files add up to 38,610 bytes: 10 in the root, 12,600 under DOCS, 4,000 in MUSIC and
    // 22,000 in WORK.
    SpaceToolsTest() {
        drive.addFile("/", "root.txt", 10);
        const std::string docs = drive.addFolder("/", "docs");
        drive.addFile(docs, "a.txt", 300);
        drive.addFile(docs, "b.jpg", 5000);
        drive.addFile(docs, "c.txt", 300);
        drive.addFile(drive.addFolder(docs, "old"), "d.jpg", 7000);
        drive.addFile(drive.addFolder("/", "music"), "g.mp3", 4000);
        const std::string work = drive.addFolder("/", "work");
        drive.addFile(work, "e.bin", 20000);
        drive.addFile(work, "f", 2000, Attribute::Hidden);

        // Without this link, choosing a folder in the tree would not fill the file list that
        // SelectedFileName reads.
        form2.ShowFoldersIn(form3, form4);
        // The help menu is made first, as an argument, because its action marks the place before
        // which the tools menu goes.
        tools.AddMenu(menuBar, menuBar.addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"))->menuAction());
    }

    // Scans, rolls up and shows the result as the display command does, filtered by `mask`.
    void Display(std::int32_t mask = 39) {
        tools.ScanStarting();
        state.Run.CurrentDrive = "c:";
        state.Run.ContinueFlag = 1;
        state.View.AttributeMask = mask;
        NoLevelPause pause;
        TreeMake(state, drive, ScanRoot{"c: [/]", "/"}, *form2.TreeModel(), pause);
        RollUpScan(state);
        state.Run.LastScannedDrive = state.Run.CurrentDrive;
        Shown();
    }

    // Shows the result of the scan the tables hold, with `mask`.
    void Shown() {
        form2.show();
        form2.FocusTree();
        tools.ScanShown();
        Settle();
    }

    /// Displays the scan and shows its whole map, drawn for the window's size.
    TreemapView& ShowMap() {
        Display();
        tools.Treemap()->resize(800, 600);
        tools.TreemapItem()->trigger();
        TreemapView& map = *tools.Treemap()->Map();
        EXPECT_TRUE(QTest::qWaitFor([&] { return map.picture() != nullptr; }, Patience));
        Settle();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return map.picture() && map.picture()->image.size() == map.size(); }, Patience));
        return map;
    }

    /// The centre of the tile of the first node that `match` takes.
    template <typename Match>
    static QPoint CentreOf(const TreemapView& map, Match match) {
        const TreemapPicture& picture = *map.picture();
        for (const MapTile& tile : picture.tiles) {
            const MapNode& node = picture.tree.nodes[tile.node];
            if (match(node)) {
                return QPoint(static_cast<int>(tile.rect.x + tile.rect.w / 2),
                              static_cast<int>(tile.rect.y + tile.rect.h / 2));
            }
        }
        ADD_FAILURE() << "no tile";
        return QPoint();
    }

    void Settle() {
        // Waiting this way keeps the event loop running, so the jobs' results can be delivered
        // meanwhile. A failed ASSERT leaves this function but not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return tools.Jobs().idle(); }, Patience));
    }

    FolderTreeModel& tree() { return *form2.TreeModel(); }
    // The drive's own node, whose children are the folders of the root.
    QModelIndex root() { return tree().index(0, 0); }

    std::size_t Record(const char* path) const {
        for (std::size_t r = 0; r < state.Result.FolderTable.recordCount(); ++r) {
            if (state.Result.FolderTable.path(r) == path) {
                return r;
            }
        }
        return state.Result.FolderTable.recordCount();
    }

    std::size_t SelectedFolder() {
        const QModelIndexList selected = form2.TreeView1()->selectionModel()->selectedRows();
        return selected.size() == 1 ? static_cast<std::size_t>(tree().recordOf(selected[0]))
                                    : state.Result.FolderTable.recordCount();
    }

    QString SelectedFileName() {
        const QModelIndex current = form3.StringGrid1()->currentIndex();
        // The grid's cells are addressed by column and then row, and their rows are numbered one
        // higher than the view's.
        return current.isValid() ? form3.GridCells()->cell(0, current.row() + 1) : QString();
    }

    // Reads the display texts from top to bottom, so a comparison checks the order of the rows as
    // well as their contents.
    QStringList Column(const QAbstractItemModel& model, int column) {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row) {
            texts.push_back(model.index(row, column).data().toString());
        }
        return texts;
    }

    // Gives the direct children of the drive's node in their present order; `column` picks another
    // text than the name.
    QStringList ChildNames(int column = 0) {
        QStringList names;
        for (int row = 0; row < tree().rowCount(root()); ++row) {
            names.push_back(tree().index(row, column, root()).data().toString());
        }
        return names;
    }

    MemoryFileSystem drive;
    ScanState state;
    ListingPool pool{3};
    QWidget owner;
    const WindowLayout layout = ComputeWindowLayout({1024, 768});
    TForm2 form2{state.Result, state.View, layout, &owner};
    TForm3 form3{state.View, layout, &owner};
    TForm4 form4{layout, &owner};
    QMenuBar menuBar;
    SpaceTools tools{state, pool,  drive,
                     form2, form3, ComputeToolWindowPlaces(QRect(0, 0, 1024, 768), layout),
                     &owner};
};

TEST_F(SpaceToolsTest, PutsItsMenuBeforeHelpWithItemsEnabledByACompletedScan) {
    ASSERT_EQ(menuBar.actions().size(), 2);
    EXPECT_EQ(menuBar.actions()[0]->text(), QStringLiteral("ﾂｰﾙ(&T)"));
    const QList<QAction*> items = tools.Menu()->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0]->text(), QStringLiteral("最大ファイル(&L)"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("ファイルの種類(&E)"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("ツリーマップ(&M)"));
    EXPECT_EQ(items[3]->text(), QStringLiteral("ファイルの日付(&A)"));
    EXPECT_EQ(items[4]->text(), QStringLiteral("重複ファイル(&D)"));
    EXPECT_EQ(items[5]->text(), QStringLiteral("名前で探す(&F)"));
    for (QAction* item : items) {
        EXPECT_FALSE(item->isEnabled());
    }
    Display();
    for (QAction* item : items) {
        EXPECT_TRUE(item->isEnabled());
    }
    // A stopped scan leaves tables that are not whole: the items wait for the next one.
    tools.ScanStarting();
    state.Run.LastScannedDrive = "777";
    tools.ScanShown();
    for (QAction* item : items) {
        EXPECT_FALSE(item->isEnabled());
    }
    EXPECT_EQ(tools.LargestFiles()->windowTitle(), QStringLiteral("最大ファイル"));
    EXPECT_EQ(tools.FileTypes()->windowTitle(), QStringLiteral("ファイルの種類"));
    EXPECT_EQ(tools.Treemap()->windowTitle(), QStringLiteral("ツリーマップ"));
    EXPECT_EQ(tools.FileAges()->windowTitle(), QStringLiteral("ファイルの日付"));
    EXPECT_EQ(tools.Duplicates()->windowTitle(), QStringLiteral("重複ファイル"));
    EXPECT_EQ(tools.NameSearch()->Window()->windowTitle(), QStringLiteral("名前で探す"));
    EXPECT_TRUE(tools.Treemap()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The tree window covers the main window's menu bar: the tools are reached by their keys from
// any window, and from the context menus of the tree and the file list.
TEST_F(SpaceToolsTest, TheToolsOpenByTheirKeysFromAnyWindowAndFromTheContextMenus) {
    menuBar.show();  // as the main window's is
    Display();
    const std::pair<QAction*, QWidget*> tools_[] = {
        {tools.LargestFilesItem(), tools.LargestFiles()},
        {tools.FileTypesItem(), tools.FileTypes()},
        {tools.TreemapItem(), tools.Treemap()},
        {tools.FileAgesItem(), tools.FileAges()},
        {tools.DuplicatesItem(), tools.Duplicates()},
        {tools.NameSearchItem(), tools.NameSearch()->Window()},
    };
    const QKeySequence keys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::CTRL | Qt::Key_E),
        QKeySequence(Qt::CTRL | Qt::Key_M), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), QKeySequence(Qt::CTRL | Qt::Key_F)};
    for (std::size_t t = 0; t < std::size(tools_); ++t) {
        const auto& [item, window] = tools_[t];
        EXPECT_EQ(item->shortcut(), keys[t]);
        EXPECT_EQ(item->shortcutContext(), Qt::ApplicationShortcut);
        for (QWidget* from : {static_cast<QWidget*>(form2.TreeView1()),
                              static_cast<QWidget*>(form3.StringGrid1())}) {
            tools.HideWindows();
            from->window()->show();
            from->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(from->window()));
            QTest::keySequence(from->window(), keys[t]);
            EXPECT_TRUE(window->isVisible()) << item->text().toStdString();
        }
        Settle();
    }

    RealPlaceMenu& menu = form2.OfferRealPlaces(drive);
    tools.OfferToolsIn(menu);
    const QModelIndex node = tree().index(0, 0, root());
    QTreeView* view = form2.TreeView1();
    QMenu* shown = menu.Show(view->visualRect(node).center(), QPoint(10, 10));
    ASSERT_NE(shown, nullptr);
    QMenu* submenu = nullptr;
    for (QAction* entry : shown->actions()) {
        if (entry->menu() != nullptr && entry->text() == QStringLiteral("ﾂｰﾙ(&T)")) {
            submenu = entry->menu();
        }
    }
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->actions(), tools.Menu()->actions());
    shown->close();
}

TEST_F(SpaceToolsTest, TreeShowsSizesAfterTheRollUpAndOrdersByThemAndBack) {
    // Before the roll-up the tree has only its name column.
    state.Run.CurrentDrive = "c:";
    state.Run.ContinueFlag = 1;
    NoLevelPause pause;
    TreeMake(state, drive, ScanRoot{"c: [/]", "/"}, tree(), pause);
    EXPECT_EQ(tree().columnCount(), 1);
    EXPECT_TRUE(form2.TreeView1()->isHeaderHidden());

    Display();
    ASSERT_EQ(tree().columnCount(), 4);
    EXPECT_FALSE(form2.TreeView1()->isHeaderHidden());
    EXPECT_EQ(ChildNames(), (QStringList{"DOCS", "MUSIC", "WORK"}));
    EXPECT_EQ(ChildNames(FolderTreeModel::SizeColumn), (QStringList{"12,600", "4,000", "22,000"}));
    EXPECT_EQ(ChildNames(FolderTreeModel::ShareColumn), (QStringList{"32.6%", "10.4%", "57.0%"}));
    EXPECT_EQ(ChildNames(FolderTreeModel::FilesColumn), (QStringList{"4", "1", "2"}));
    EXPECT_EQ(tree().index(0, FolderTreeModel::SizeColumn).data().toString(),
              QStringLiteral("38,610"));

    // The selection follows its folder through the sorts.
    form2.SelectFolder(Record("c:\\MUSIC"));
    tree().SortBy(FolderTreeModel::SizeColumn);
    EXPECT_EQ(ChildNames(), (QStringList{"WORK", "DOCS", "MUSIC"}));
    EXPECT_EQ(SelectedFolder(), Record("c:\\MUSIC"));
    tree().SortBy(FolderTreeModel::FilesColumn);
    EXPECT_EQ(ChildNames(), (QStringList{"DOCS", "WORK", "MUSIC"}));
    tree().SortBy(FolderTreeModel::NameColumn);
    EXPECT_EQ(ChildNames(), (QStringList{"DOCS", "MUSIC", "WORK"}));
    EXPECT_EQ(SelectedFolder(), Record("c:\\MUSIC"));
    EXPECT_EQ(form2.TreeView1()->currentIndex().row(), 1);

    // A new scan starts in name order, without sizes.
    tree().SortBy(FolderTreeModel::SizeColumn);
    tools.ScanStarting();
    TreeMake(state, drive, ScanRoot{"c: [/]", "/"}, tree(), pause);
    EXPECT_EQ(tree().columnCount(), 1);
    EXPECT_EQ(ChildNames(), (QStringList{"DOCS", "MUSIC", "WORK"}));
}

TEST_F(SpaceToolsTest, TreeAddsTheNewestChangeBelowEachFolderWhenChosenFromItsHeader) {
    const std::string recent = drive.addFolder("/", "recent");
    drive.addFile(recent, "n.txt", 1, Attribute::Archive, {2046, 5, 6, 7, 8, 10});
    drive.addFile("/", "z.txt", 1, Attribute::Archive, {2019, 1, 2, 3, 4, 6});
    const auto date = [](const LocalTime& time) {
        return QString::fromStdString(FormatFileDate(time));
    };
    Display();
    ASSERT_EQ(tree().columnCount(), 4);  // hidden until chosen

    auto* headerMenu = form2.findChild<QMenu*>(QStringLiteral("HeaderMenu"));
    ASSERT_NE(headerMenu, nullptr);
    ASSERT_EQ(headerMenu->actions().size(), 1);
    QAction* newest = headerMenu->actions()[0];
    EXPECT_EQ(newest->text(), QStringLiteral("最終更新"));
    newest->trigger();
    ASSERT_EQ(tree().columnCount(), 5);
    EXPECT_EQ(tree().headerData(FolderTreeModel::NewestColumn, Qt::Horizontal).toString(),
              QStringLiteral("最終更新"));
    EXPECT_EQ(tree().index(0, FolderTreeModel::NewestColumn).data().toString(),
              date({2046, 5, 6, 7, 8, 10}));
    EXPECT_EQ(ChildNames(FolderTreeModel::NewestColumn),
              (QStringList{date({1980, 1, 1, 0, 0, 0}), date({1980, 1, 1, 0, 0, 0}),
                           date({2046, 5, 6, 7, 8, 10}), date({1980, 1, 1, 0, 0, 0})}));
    EXPECT_GE(form2.TreeView1()->columnWidth(FolderTreeModel::NewestColumn),
              form2.TreeView1()->fontMetrics().horizontalAdvance(date({2046, 5, 6, 7, 8, 10})));

    // Newest first, a time from 2044 on above the older ones.
    emit form2.TreeView1()->header()->sectionClicked(FolderTreeModel::NewestColumn);
    EXPECT_EQ(ChildNames().front(), QStringLiteral("RECENT"));

    // The choice holds for the next scan; taking the column away gives back the name order.
    Display();
    ASSERT_EQ(tree().columnCount(), 5);
    tree().SortBy(FolderTreeModel::NewestColumn);
    newest->trigger();
    EXPECT_EQ(tree().columnCount(), 4);
    EXPECT_EQ(tree().SortColumn(), FolderTreeModel::NameColumn);
    EXPECT_EQ(ChildNames(), (QStringList{"DOCS", "MUSIC", "RECENT", "WORK"}));
}

TEST_F(SpaceToolsTest, LargestFilesListsThePassingFilesAndChoosesTheirFolder) {
    Display(37);  // no hidden files
    tools.LargestFilesItem()->trigger();
    Settle();
    EXPECT_TRUE(tools.LargestFiles()->isVisible());
    RankedFilesTable& table = *tools.LargestFiles()->Table();
    const RankedFilesModel& files = *table.Files();
    EXPECT_EQ(Column(files, RankedFilesModel::Name),
              (QStringList{"E.BIN", "D.JPG", "B.JPG", "G.MP3", "A.TXT", "C.TXT", "ROOT.TXT"}));
    EXPECT_EQ(files.index(0, RankedFilesModel::Size).data().toString(), QStringLiteral("20,000"));
    EXPECT_EQ(files.index(1, RankedFilesModel::Folder).data().toString(),
              QStringLiteral("c:\\DOCS\\OLD"));

    table.selectRow(1);
    EXPECT_EQ(SelectedFolder(), Record("c:\\DOCS\\OLD"));
    EXPECT_EQ(SelectedFileName(), QStringLiteral("D.JPG"));
    table.selectRow(5);
    EXPECT_EQ(SelectedFolder(), Record("c:\\DOCS"));
    EXPECT_EQ(SelectedFileName(), QStringLiteral("C.TXT"));

    // A header click orders by that column; the ties keep their order.
    table.horizontalHeader()->setSortIndicator(RankedFilesModel::Name, Qt::AscendingOrder);
    EXPECT_EQ(Column(files, RankedFilesModel::Name),
              (QStringList{"A.TXT", "B.JPG", "C.TXT", "D.JPG", "E.BIN", "G.MP3", "ROOT.TXT"}));
    table.horizontalHeader()->setSortIndicator(RankedFilesModel::Size, Qt::AscendingOrder);
    EXPECT_EQ(Column(files, RankedFilesModel::Name),
              (QStringList{"ROOT.TXT", "A.TXT", "C.TXT", "G.MP3", "B.JPG", "D.JPG", "E.BIN"}));

    // With hidden files shown, the next display lists them.
    state.View.AttributeMask = 39;
    Shown();
    EXPECT_EQ(Column(files, RankedFilesModel::Name).mid(0, 4),
              (QStringList{"E.BIN", "D.JPG", "B.JPG", "G.MP3"}));
    EXPECT_EQ(files.rowCount(), 8);
}

TEST_F(SpaceToolsTest, LargestFilesOrdersItsDatesByTheirMomentsAcrossTheCentury) {
    // Beside the fixture's files, all of 1980-01-01 00:00.
    const std::string dated = drive.addFolder("/", "dated");
    drive.addFile(dated, "y2024", 1, Attribute::Archive, {2024, 5, 6, 7, 8, 0});
    drive.addFile(dated, "y1999", 1, Attribute::Archive, {1999, 12, 31, 23, 59, 0});
    drive.addFile(dated, "y2003", 1, Attribute::Archive, {2003, 1, 2, 3, 4, 0});
    drive.addFile(dated, "y1985", 1, Attribute::Archive, {1985, 7, 8, 9, 10, 0});
    // Past 2044 a packed time is negative as a signed number; past 2079 its two-digit year
    // text reads as a year of the 1980s.
    drive.addFile(dated, "y2090", 1, Attribute::Archive, {2090, 3, 4, 5, 6, 0});
    drive.addFile(dated, "y2050", 1, Attribute::Archive, {2050, 1, 1, 0, 0, 0});
    Display();
    tools.LargestFilesItem()->trigger();
    Settle();
    RankedFilesTable& table = *tools.LargestFiles()->Table();
    const RankedFilesModel& files = *table.Files();
    table.horizontalHeader()->setSortIndicator(RankedFilesModel::Date, Qt::AscendingOrder);
    const QStringList oldestFirst = Column(files, RankedFilesModel::Name);
    EXPECT_EQ(oldestFirst.mid(oldestFirst.size() - 6),
              (QStringList{"Y1985", "Y1999", "Y2003", "Y2024", "Y2050", "Y2090"}));
    table.horizontalHeader()->setSortIndicator(RankedFilesModel::Date, Qt::DescendingOrder);
    EXPECT_EQ(Column(files, RankedFilesModel::Name).mid(0, 6),
              (QStringList{"Y2090", "Y2050", "Y2024", "Y2003", "Y1999", "Y1985"}));
    EXPECT_EQ(files.index(0, RankedFilesModel::Date).data().toString(),
              QStringLiteral("90-03-04 05:06"));
}

TEST_F(SpaceToolsTest, FileTypesTotalEachTypeAndListItsLargestFiles) {
    Display();
    tools.FileTypesItem()->trigger();
    Settle();
    const FileTypesModel& types = *tools.FileTypes()->Types();
    // Types stand in order of their bytes, largest first. F has no extension and so makes up the
    // group (なし), and .TXT gathers 300 + 300 + 10 = 610 bytes from two folders.
    EXPECT_EQ(Column(types, FileTypesModel::Type),
              (QStringList{".BIN", ".JPG", ".MP3", "(なし)", ".TXT"}));
    EXPECT_EQ(Column(types, FileTypesModel::Files), (QStringList{"1", "2", "1", "1", "3"}));
    EXPECT_EQ(Column(types, FileTypesModel::Bytes),
              (QStringList{"20,000", "12,000", "4,000", "2,000", "610"}));
    // Each share is rounded by itself, so together they come to 100.1 here.
    EXPECT_EQ(Column(types, FileTypesModel::Share),
              (QStringList{"51.8%", "31.1%", "10.4%", "5.2%", "1.6%"}));

    // Row 4 is .TXT. Its files are listed by a job of their own, hence the second wait.
    tools.FileTypes()->TypeTable()->selectRow(4);
    Settle();
    RankedFilesTable& files = *tools.FileTypes()->FileTable();
    EXPECT_EQ(Column(*files.Files(), RankedFilesModel::Name),
              (QStringList{"A.TXT", "C.TXT", "ROOT.TXT"}));
    files.selectRow(2);
    // Record 0 is the drive's root, the folder of ROOT.TXT.
    EXPECT_EQ(SelectedFolder(), 0u);
    EXPECT_EQ(SelectedFileName(), QStringLiteral("ROOT.TXT"));
}

TEST_F(SpaceToolsTest, FileAgesTotalEachAgeAndYearAndListTheirLargestFiles) {
    // Beside the fixture's files, all of 1980-01-01 00:00, a file of each side of the edge a
    // week before the clock, and two of 2010.
    const std::string dated = drive.addFolder("/", "dated");
    drive.addFile(dated, "young", 100, Attribute::Archive, {2026, 3, 24, 12, 0, 2});
    drive.addFile(dated, "week", 200, Attribute::Archive, {2026, 3, 24, 12, 0, 0});
    drive.addFile(dated, "small", 400, Attribute::Archive, {2010, 6, 1, 0, 0, 0});
    drive.addFile(dated, "large", 900, Attribute::Archive, {2010, 1, 1, 0, 0, 0});
    tools.SetClock([] { return LocalTime{2026, 3, 31, 12, 0, 0}; });
    Display();
    tools.FileAgesItem()->trigger();
    Settle();
    EXPECT_TRUE(tools.FileAges()->isVisible());
    const FileAgesModel& ages = *tools.FileAges()->Ages();
    EXPECT_EQ(Column(ages, FileAgesModel::Span),
              (QStringList{"1週間未満", "1か月未満", "3か月未満", "1年未満", "2年未満", "5年未満",
                           "10年未満", "10年以上"}));
    EXPECT_EQ(Column(ages, FileAgesModel::Files),
              (QStringList{"1", "1", "0", "0", "0", "0", "0", "10"}));
    EXPECT_EQ(Column(ages, FileAgesModel::Bytes),
              (QStringList{"100", "200", "0", "0", "0", "0", "0", "39,910"}));
    const FileAgesModel& years = *tools.FileAges()->Years();
    EXPECT_EQ(Column(years, FileAgesModel::Span), (QStringList{"2026年", "2010年", "1980年"}));
    EXPECT_EQ(Column(years, FileAgesModel::Bytes), (QStringList{"300", "1,300", "38,610"}));

    RankedFilesTable& files = *tools.FileAges()->FileTable();
    tools.FileAges()->AgeTable()->selectRow(1);
    Settle();
    EXPECT_EQ(Column(*files.Files(), RankedFilesModel::Name), (QStringList{"WEEK"}));
    tools.FileAges()->YearTable()->selectRow(1);
    Settle();
    EXPECT_EQ(Column(*files.Files(), RankedFilesModel::Name), (QStringList{"LARGE", "SMALL"}));
    EXPECT_FALSE(tools.FileAges()->AgeTable()->selectionModel()->hasSelection());
    files.selectRow(1);
    EXPECT_EQ(SelectedFolder(), Record("c:\\DATED"));
    EXPECT_EQ(SelectedFileName(), QStringLiteral("SMALL"));

    // A new scan empties the window until it is shown.
    tools.ScanStarting();
    EXPECT_EQ(ages.rowCount(), 0);
    EXPECT_EQ(years.rowCount(), 0);
    EXPECT_EQ(files.Files()->rowCount(), 0);
}

// A large subtree's map shows its levels at the top first, while the whole one is drawn; drawn
// again at another size, it keeps the whole map meanwhile.
TEST_F(SpaceToolsTest, TreemapOfALargeSubtreeComesCoarseFirstThenWhole) {
    const std::string many = drive.addFolder("/", "many");
    for (int f = 0; f < 30; ++f) {
        const std::string folder = drive.addFolder(many, "f" + std::to_string(f));
        for (int n = 0; n < 1000; ++n) {
            drive.addFile(folder, std::to_string(n) + ".dat", 1 + (n * 37 + f) % 5000);
        }
    }
    Display();
    const std::size_t whole = BuildMapTree(state.Result, 0).nodes.size();
    TreemapView& map = *tools.Treemap()->Map();
    std::vector<std::pair<bool, std::size_t>> shown;  // each picture: cut, nodes
    QObject::connect(&map, &TreemapView::pictureChanged, [&] {
        if (map.picture() != nullptr) {
            shown.emplace_back(map.picture()->tree.cut, map.picture()->tree.nodes.size());
        }
    });
    tools.Treemap()->resize(800, 600);
    tools.TreemapItem()->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return map.picture() != nullptr && !map.picture()->tree.cut; }, Patience));
    Settle();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].first);
    EXPECT_LT(shown[0].second, whole);
    EXPECT_EQ(shown[1], std::pair(false, whole));

    shown.clear();
    tools.Treemap()->resize(700, 500);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return map.picture() && map.picture()->image.size() == map.size(); }, Patience));
    Settle();
    EXPECT_EQ(shown, (std::vector<std::pair<bool, std::size_t>>{{false, whole}}));
}

// Takes every thread of a pool with work that waits until free() or the end of the hold.
class PoolHold {
  public:
    explicit PoolHold(ListingPool& pool) : freed_(free_.get_future().share()) {
        for (unsigned t = 0; t < pool.threads(); ++t) {
            pool.post([freed = freed_] { freed.wait(); });
        }
    }
    ~PoolHold() { free(); }
    PoolHold(const PoolHold&) = delete;
    PoolHold& operator=(const PoolHold&) = delete;

    void free() {
        if (!std::exchange(freedAlready_, true)) {
            free_.set_value();
        }
    }

  private:
    std::promise<void> free_;
    std::shared_future<void> freed_;
    bool freedAlready_ = false;
};

// The window settles at the size its map is being drawn for while the drawing is under way, as
// a window manager's placing of a new window makes it: that drawing is the one shown, not
// dropped for a new one that waits behind the pool's other work.
TEST_F(SpaceToolsTest, TreemapSettlingAtTheSizeBeingDrawnKeepsThatDrawing) {
    Display();
    TreemapView& map = *tools.Treemap()->Map();
    tools.Treemap()->resize(800, 600);
    tools.TreemapItem()->trigger();
    ASSERT_EQ(map.picture(), nullptr);
    const PoolHold hold(pool);  // from when the drawing has started
    emit map.sizeSettled(map.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return map.picture() != nullptr; }, Patience));
}

// A window manager gives the new window another size while its first map is being drawn: that
// map shows until the one for the new size, which waits behind the pool's other work, comes.
TEST_F(SpaceToolsTest, TreemapShowsTheMapDrawnForASizeGivenUpUntilTheNewOneComes) {
    Display();
    TreemapView& map = *tools.Treemap()->Map();
    tools.Treemap()->resize(800, 600);
    tools.TreemapItem()->trigger();
    ASSERT_EQ(map.picture(), nullptr);
    const QSize first = map.size();
    PoolHold hold(pool);
    tools.Treemap()->resize(700, 500);
    ASSERT_NE(map.size(), first);
    emit map.sizeSettled(map.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.picture() != nullptr; }, Patience));
    EXPECT_EQ(map.picture()->root, 0u);
    EXPECT_EQ(map.picture()->image.size(), first);

    hold.free();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return map.picture()->image.size() == map.size() && !map.picture()->tree.cut; },
        Patience));
}

TEST_F(SpaceToolsTest, TreemapChoosesWhatIsClickedAndZoomsIntoFolders) {
    TreemapView& map = ShowMap();
    EXPECT_EQ(map.picture()->root, 0u);
    EXPECT_EQ(tools.Treemap()->TrailTexts(), QStringList{"c: [/]"});
    const auto centreOf = [&](auto match) { return CentreOf(map, match); };
    const QPoint bJpg = centreOf([&](const MapNode& node) {
        return !node.folder &&
               state.Result.FileTable.field(node.id, FileField::FileName) == "B.JPG";
    });
    // Pointing at a tile tells its full path and size.
    QHelpEvent tip(QEvent::ToolTip, bJpg, map.mapToGlobal(bJpg));
    QCoreApplication::sendEvent(&map, &tip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("c:\\DOCS\\B.JPG\n5,000 バイト"));
    QToolTip::hideText();

    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, bJpg);
    EXPECT_EQ(SelectedFolder(), Record("c:\\DOCS"));
    EXPECT_EQ(SelectedFileName(), QStringLiteral("B.JPG"));
    EXPECT_EQ(map.picture()->root, 0u);  // choosing on the map keeps the map

    const std::size_t old = Record("c:\\DOCS\\OLD");
    // OLD holds D.JPG alone, so its tile's centre is the file's.
    const QPoint oldFolder =
        centreOf([&](const MapNode& node) { return node.folder && node.id == old; });
    ASSERT_FALSE(map.picture()->tree.nodes[static_cast<std::size_t>(map.nodeAt(oldFolder))].folder);

    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, oldFolder);
    EXPECT_EQ(SelectedFolder(), old);
    EXPECT_EQ(SelectedFileName(), QStringLiteral("D.JPG"));
    // A double click on a file zooms into its folder.
    QTest::mouseDClick(&map, Qt::LeftButton, Qt::NoModifier, oldFolder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.picture()->root == old; }, Patience));
    EXPECT_EQ(tools.Treemap()->TrailTexts(), (QStringList{"c: [/]", "DOCS", "OLD"}));

    QTest::keyClick(&map, Qt::Key_Backspace);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return map.picture()->root == Record("c:\\DOCS"); }, Patience));
    EXPECT_EQ(tools.Treemap()->TrailTexts(), (QStringList{"c: [/]", "DOCS"}));

    // A folder chosen in the tree is mapped.
    form2.SelectFolder(Record("c:\\WORK"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return map.picture()->root == Record("c:\\WORK"); }, Patience));

    // A new scan empties the map until it is whole again.
    tools.ScanStarting();
    EXPECT_EQ(map.picture(), nullptr);
    EXPECT_EQ(tools.Treemap()->TrailTexts(), QStringList{});
}

// Every window of a scan shows a hostile name as text that cannot deceive, never as markup:
// the tree, the file list and its caption, the capacity window's path, the largest files with
// their tips, the types with their files, and the map's trail, tiles' tips and legend.
TEST_F(SpaceToolsTest, EveryWindowShowsHostileNamesAsTextThatCannotDeceive) {
    struct Case {
        std::string path;        // the folder's Path as the tables hold it
        QStringList shownNames;  // the names of its path below the root, as the windows show them
        QString shownFileName;   // its one file's name as the windows show it
    };
    std::vector<Case> cases;
    for (const testing::HostileName& name : testing::HostileNames) {
        drive.addFile(drive.addFolder("/", name.onDisk), name.onDisk, 100);
        cases.push_back({"c:\\" + UpperCased(name.onDisk),
                         {QString::fromStdString(name.shown)},
                         QString::fromStdString(name.shown)});
    }
    const testing::HostileName& parent = testing::SpanningParent;
    const testing::HostileName& child = testing::SpanningChild;
    drive.addFile(drive.addFolder(drive.addFolder("/", parent.onDisk), child.onDisk), "f", 100);
    cases.push_back({"c:\\" + UpperCased(parent.onDisk) + "\\" + UpperCased(child.onDisk),
                     {QString::fromStdString(parent.shown), QString::fromStdString(child.shown)},
                     QStringLiteral("F")});
    TreemapView& map = ShowMap();
    tools.LargestFilesItem()->trigger();
    tools.FileTypesItem()->trigger();
    Settle();
    // Waits until the map shows the folder `record`, drawn for its size.
    const auto mapped = [&](std::size_t record) {
        return QTest::qWaitFor(
            [&] {
                return map.picture() != nullptr && map.picture()->root == record &&
                       map.picture()->image.size() == map.size();
            },
            Patience);
    };

    const RankedFilesModel& largest = *tools.LargestFiles()->Table()->Files();
    const QStringList largestFolders = Column(largest, RankedFilesModel::Folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString shownPath = QStringLiteral("c:\\") + c.shownNames.join(QLatin1Char('\\'));
        const std::size_t record = Record(c.path.c_str());
        ASSERT_LT(record, state.Result.FolderTable.recordCount());
        form2.SelectFolder(record);
        const QModelIndexList selected = form2.TreeView1()->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0].data().toString(), c.shownNames.back());
        EXPECT_EQ(form3.windowTitle(), QStringLiteral("ファイル   ") + shownPath);
        EXPECT_EQ(form3.GridCells()->index(0, 0).data().toString(), c.shownFileName);
        EXPECT_EQ(form4.Label1()->text(), shownPath);
        EXPECT_EQ(form4.Label1()->textFormat(), Qt::PlainText);

        const int row = static_cast<int>(largestFolders.indexOf(shownPath));
        ASSERT_GE(row, 0);
        const QModelIndex name = largest.index(row, RankedFilesModel::Name);
        EXPECT_EQ(name.data().toString(), c.shownFileName);
        EXPECT_EQ(testing::TipShows(name.data(Qt::ToolTipRole).toString()), c.shownFileName);
        EXPECT_EQ(
            testing::TipShows(
                largest.index(row, RankedFilesModel::Folder).data(Qt::ToolTipRole).toString()),
            shownPath);

        // The map follows the tree to the folder, whose one file is its one tile.
        ASSERT_TRUE(mapped(record));
        EXPECT_EQ(tools.Treemap()->TrailTexts().mid(1), c.shownNames);
        // No "&" of a name is taken for the mark of a button's key.
        for (const QToolButton* step : tools.Treemap()->findChildren<QToolButton*>()) {
            EXPECT_TRUE(step->shortcut().isEmpty()) << step->text().toStdString();
        }
        const QPoint file = CentreOf(map, [](const MapNode& node) { return !node.folder; });
        QHelpEvent tip(QEvent::ToolTip, file, map.mapToGlobal(file));
        QCoreApplication::sendEvent(&map, &tip);
        EXPECT_EQ(testing::TipShows(QToolTip::text()),
                  shownPath + QLatin1Char('\\') + c.shownFileName + QStringLiteral("\n100 バイト"));
        QToolTip::hideText();
    }

    // A type is the end of a name: shown as the name is, in the list, its files and the legend.
    const FileTypesModel& types = *tools.FileTypes()->Types();
    const int markup = static_cast<int>(Column(types, FileTypesModel::Type).indexOf(".<H1>X"));
    ASSERT_GE(markup, 0);
    tools.FileTypes()->TypeTable()->selectRow(markup);
    Settle();
    EXPECT_EQ(Column(*tools.FileTypes()->FileTable()->Files(), RankedFilesModel::Name),
              QStringList{"E.<H1>X"});
    form2.SelectFolder(Record("c:\\E.<H1>X"));
    ASSERT_TRUE(mapped(Record("c:\\E.<H1>X")));
    QStringList legend;
    for (const QLabel* label : tools.Treemap()->findChildren<QLabel*>()) {
        QTextDocument shown;
        shown.setHtml(label->text());
        legend << shown.toPlainText();
    }
    EXPECT_TRUE(legend.join(' ').contains(QStringLiteral(".<H1>X")))
        << legend.join('|').toStdString();
}

TEST_F(SpaceToolsTest, ANameFoundChoosesItsFolderAndFileAndTheKeysActOnWhatIsChosen) {
    Display();
    ScanActions actions([] { return true; });
    tools.OfferActions(actions);
    std::vector<ChosenItems> asked;
    QObject::connect(&actions, &ScanActions::trashAsked,
                     [&](const ChosenItems& items) { asked.push_back(items); });
    tools.NameSearchItem()->trigger();
    NameSearchWindow& window = *tools.NameSearch()->Window();
    EXPECT_TRUE(window.isVisible());
    window.SearchBox()->setText(QStringLiteral("o"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.NameSearch()->idle(); }, Patience));
    const FoundNamesModel& found = *window.Found();
    QStringList names;
    for (int row = 0; row < found.rowCount(); ++row) {
        names << found.index(row, FoundNamesModel::Name).data().toString();
    }
    ASSERT_EQ(names, (QStringList{"DOCS", "WORK", "OLD", "ROOT.TXT"}));

    window.Table()->selectRow(3);
    EXPECT_EQ(SelectedFolder(), 0u);  // the drive root
    EXPECT_EQ(SelectedFileName(), QStringLiteral("ROOT.TXT"));
    window.Table()->selectRow(2);
    EXPECT_EQ(SelectedFolder(), Record("c:\\DOCS\\OLD"));

    // The keys act on every row chosen, folders and files.
    window.Table()->selectionModel()->select(
        found.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (QAction* action : window.Table()->actions()) {
        if (action->text() == ScanActions::TrashText) {
            action->trigger();
        }
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].folders, std::vector<std::size_t>{Record("c:\\DOCS\\OLD")});
    ASSERT_EQ(asked[0].files.size(), 1u);
    EXPECT_EQ(state.Result.FileTable.rawName(asked[0].files[0]), "root.txt");

    // A scan starting empties the window and disables its item until a completed one is shown.
    tools.ScanStarting();
    EXPECT_EQ(found.rowCount(), 0);
    EXPECT_FALSE(tools.NameSearchItem()->isEnabled());
    Display();
    EXPECT_TRUE(tools.NameSearchItem()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.rowCount() == 4; }, Patience));
}

// The drive of SpaceToolsTest with F.ISO, one file of 30,000 bytes under three names, in WORK,
// MUSIC and DOCS\OLD, hard links counted once: MUSIC is listed first, so the file stands there.
class LinksOnceTest : public SpaceToolsTest {
  protected:
    LinksOnceTest() {
        for (const char* folder : {"/work", "/music", "/docs/old"}) {
            MemoryFileSystem::Entry name{"f.iso", Attribute::Archive, 30000, {}, {}};
            name.links = 3;
            name.fileId = {9, 1};
            drive.addEntry(folder, name);
        }
        state.Run.Choices.linksOnce = true;
    }

    // The byte total and file count rows of the file list, for folder `path`.
    QStringList FileListTotals(const char* path) {
        form2.SelectFolder(Record(path));
        const FileListModel& grid = *form3.GridCells();
        // Below the file rows: an empty row, the byte total, the file count, an empty row.
        const int files = grid.rowCount() - 4;
        return {grid.cell(0, files + 2), grid.cell(0, files + 3)};
    }
};

TEST_F(LinksOnceTest, EveryFigureCountsAFileOfSeveralNamesAtItsFirstName) {
    Display();
    // The tree's sizes and file counts, and the capacity labels.
    EXPECT_EQ(ChildNames(FolderTreeModel::SizeColumn), (QStringList{"12,600", "34,000", "22,000"}));
    EXPECT_EQ(ChildNames(FolderTreeModel::FilesColumn), (QStringList{"4", "2", "2"}));
    EXPECT_EQ(root().siblingAtColumn(FolderTreeModel::SizeColumn).data().toString(),
              QStringLiteral("68,610"));
    EXPECT_EQ(root().siblingAtColumn(FolderTreeModel::FilesColumn).data().toString(),
              QStringLiteral("9"));

    // The file list lists every name; its totals count the file where it stands alone.
    EXPECT_EQ(FileListTotals("c:\\WORK"),
              (QStringList{"    22,000 バイト", "    2 個のファイルがあります  "}));
    EXPECT_EQ(form3.GridCells()->cell(0, 3), QStringLiteral("F.ISO"));
    EXPECT_EQ(form4.Label3()->text(), QStringLiteral("2 個のﾌｧｲﾙ"));
    EXPECT_EQ(form4.Label4()->text(), QStringLiteral("22,000 ﾊﾞｲﾄのﾌｧｲﾙがあります"));
    EXPECT_EQ(FileListTotals("c:\\MUSIC"),
              (QStringList{"    34,000 バイト", "    2 個のファイルがあります  "}));
    EXPECT_EQ(FileListTotals("c:\\DOCS\\OLD"),
              (QStringList{"    7,000 バイト", "    1 個のファイルがあります  "}));

    // The pie's slices and its rest add up to the drive's whole kilobytes.
    const std::vector<CapacitySlice> slices =
        CapacitySlices(state.Result.FolderTable, 5, state.PieColors);
    std::int64_t sliced = 0;
    for (const CapacitySlice& slice : slices) {
        sliced += slice.kilobytes;
    }
    EXPECT_EQ(sliced, 68610 / 1024);
    ASSERT_FALSE(slices.empty());
    EXPECT_EQ(slices.back().label, "その他");

    // The largest files and the file types hold the file once, at its first name.
    state.View.AttributeMask = 39;
    tools.LargestFilesItem()->trigger();
    Settle();
    const RankedFilesModel& largest = *tools.LargestFiles()->Table()->Files();
    EXPECT_EQ(Column(largest, RankedFilesModel::Name),
              (QStringList{"F.ISO", "E.BIN", "D.JPG", "B.JPG", "G.MP3", "F", "A.TXT", "C.TXT",
                           "ROOT.TXT"}));
    EXPECT_EQ(largest.index(0, RankedFilesModel::Folder).data().toString(),
              QStringLiteral("c:\\MUSIC"));
    tools.FileTypesItem()->trigger();
    Settle();
    const FileTypesModel& types = *tools.FileTypes()->Types();
    EXPECT_EQ(Column(types, FileTypesModel::Type),
              (QStringList{".ISO", ".BIN", ".JPG", ".MP3", "(なし)", ".TXT"}));
    EXPECT_EQ(Column(types, FileTypesModel::Files), (QStringList{"1", "1", "2", "1", "1", "3"}));
    EXPECT_EQ(Column(types, FileTypesModel::Bytes).front(), QStringLiteral("30,000"));

    // The treemap has one tile for the file, in MUSIC, and every folder's tile is the sum of
    // what it holds.
    const MapTree map = BuildMapTree(state.Result, 0);
    std::vector<std::size_t> isoFolders;
    for (const MapNode& node : map.nodes) {
        if (!node.folder && state.Result.FileTable.field(node.id, FileField::FileName) == "F.ISO") {
            isoFolders.push_back(map.nodes[node.parent].id);
        }
        if (node.folder) {
            std::uint64_t held = 0;
            for (std::uint32_t c = 0; c < node.childCount; ++c) {
                held += map.nodes[node.firstChild + c].bytes;
            }
            EXPECT_EQ(node.bytes, held)
                << state.Result.FolderTable.field(node.id, FolderField::Path);
        }
    }
    EXPECT_EQ(isoFolders, std::vector<std::size_t>{Record("c:\\MUSIC")});

    // The capacity window's share of the used space.
    EXPECT_EQ(ScanCoverageOf(state.Result, 137220).line,
              "調べたファイル: 50.0 % (ドライブの使用領域 137,220 バイトのうち)");
}

// The map's keys act on the tile clicked last: a file's record, or a folder's; its menu opens
// where the right button clicks, on that tile.
TEST_F(SpaceToolsTest, TheMapsKeysActOnTheTileClicked) {
    TreemapView& map = ShowMap();
    ScanActions actions([] { return true; });
    tools.OfferActions(actions);
    std::vector<ChosenItems> asked;
    QObject::connect(&actions, &ScanActions::trashAsked,
                     [&](const ChosenItems& items) { asked.push_back(items); });
    const auto trigger = [&] {
        for (QAction* action : map.actions()) {
            if (action->text() == ScanActions::TrashText) {
                action->trigger();
            }
        }
    };
    trigger();
    EXPECT_TRUE(asked.empty());  // nothing clicked yet

    const QPoint bJpg = CentreOf(map, [&](const MapNode& node) {
        return !node.folder && state.Result.FileTable.rawName(node.id) == "b.jpg";
    });
    QTest::mouseClick(&map, Qt::RightButton, Qt::NoModifier, bJpg);
    // The menu of the click, with the entries of the keys.
    QContextMenuEvent click(QContextMenuEvent::Mouse, bJpg, map.mapToGlobal(bJpg));
    QCoreApplication::sendEvent(&map, &click);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 2);
    menu->close();
    trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].folders.empty());
    ASSERT_EQ(asked[0].files.size(), 1u);
    EXPECT_EQ(state.Result.FileTable.rawName(asked[0].files[0]), "b.jpg");
}

}  // namespace
}  // namespace qelm
