// Views benchmark: on an in-memory drive of 16,000 folders, the file list filled with a folder
// of 100,000 files in name and in size order, and the tree window built by the scan, each with
// its window shown offscreen and painted. Then, on a scan of 300,000 folders and 3,000,000
// files made in memory, the tree's size columns and its order by size, the largest-files and
// file-type windows, and the treemap of a subtree of 1,000,000 files at 1920 x 1080, each with
// the longest time the window thread went without handling its events.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchTree.h"
#include "bench/Heartbeat.h"
#include "bench/SyntheticScan.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "testsupport/MemoryFileSystem.h"
#include "viewlogic/FolderView.h"
#include "views/desktop/WindowLayout.h"
#include "views/models/FileTypesModel.h"
#include "views/models/FolderTreeModel.h"
#include "views/models/RankedFilesModel.h"
#include "views/tools/FileTypesWindow.h"
#include "views/tools/LargestFilesWindow.h"
#include "views/tools/RankedFilesTable.h"
#include "views/tools/SpaceTools.h"
#include "views/tools/TableJobs.h"
#include "views/tools/TreemapWindow.h"
#include "views/widgets/Fonts.h"
#include "views/widgets/TreemapPicture.h"
#include "views/widgets/TreemapView.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"

namespace {

using qelm::bench::BigFolderFiles;
using qelm::bench::FileName;
using qelm::bench::FilesPerFolder;
using qelm::bench::Heartbeat;
using qelm::bench::LevelSizes;
using qelm::bench::Now;

// The timed loops run this many rounds and keep the shortest wall time, since other work on the
// machine can only lengthen a round. Stalls of the window thread keep the longest value instead.
constexpr int Rounds = 3;
constexpr std::string_view DriveText = "c: [bench]";

// Dates that differ from file to file, so the date texts are not all alike.
qelm::LocalTime FileTime(std::size_t i) {
    // The parts run through cycles of different lengths. File 59 gets year 2019, month 12, day 4,
    // hour 11, minute 59 and second 413 % 60 = 53. Days stop at 28, so the date exists in every
    // month.
    return {static_cast<int>(1990 + i % 30), static_cast<int>(1 + i % 12),
            static_cast<int>(1 + i % 28),    static_cast<int>(i % 24),
            static_cast<int>(i % 60),        static_cast<int>(i * 7 % 60)};
}

// The shape of the benchmark drive on disk, held in memory, with the big folder named "BIG".
void BuildDrive(qelm::MemoryFileSystem& drive) {
    // Holds the paths of the level above the one being made, so the root must be its first entry.
    std::vector<std::string> parents = {"/"};
    std::size_t fileNumber = 0;
    for (std::size_t count : LevelSizes) {
        std::vector<std::string> level;
        level.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Folders are dealt out over the parents in turn: with 3 parents, folder 4 goes under
            // parent 1. The names start again at Folder0 on the next level, but i differs within a
            // level, so no parent gets the same name twice.
            level.push_back(
                drive.addFolder(parents[i % parents.size()], "Folder" + std::to_string(i)));
            for (std::size_t f = 0; f < FilesPerFolder; ++f, ++fileNumber) {
                drive.addFile(level.back(), FileName(fileNumber),
                              static_cast<std::int64_t>(fileNumber * 37 % 20000),
                              qelm::Attribute::Archive, FileTime(fileNumber));
            }
        }
        // The paths are moved only once the level is complete, because the modulo above needs the
        // full set of parents while the level is filled.
        parents = std::move(level);
    }
    const std::string big = drive.addFolder("/", "BIG");
    for (std::size_t f = 0; f < BigFolderFiles; ++f, ++fileNumber) {
        // The number added at the end keeps the names in this folder distinct whatever FileName
        // repeats. The sizes start again after 5000 files, so with 100,000 files each size occurs
        // 20 times and the size order has ties to settle.
        drive.addFile(big, FileName(fileNumber) + "_" + std::to_string(f),
                      static_cast<std::int64_t>(f % 5000), qelm::Attribute::Archive,
                      FileTime(fileNumber));
    }
}

// Runs one scan and returns its seconds. The run fields are set afresh on every call, so one state
// can be scanned again round after round. With processEvents the time also covers the view's work
// on the new rows; a scan whose tree has no view passes false.
double TimeScan(qelm::ScanState& state, qelm::MemoryFileSystem& drive, qelm::FolderTreeSink& tree,
                bool processEvents) {
    state.Run.CurrentDrive = "c:";
    state.Run.ContinueFlag = 1;
    // Emptied so that a second scan on the same state does not start with the counts of the one
    // before.
    state.Run.ChildCountList.clear();
    qelm::NoLevelPause pause;
    const double start = Now();
    qelm::TreeMake(state, drive, qelm::ScanRoot{DriveText, "/"}, tree, pause);
    if (processEvents) {
        // The view lays out the inserted rows when its events come through.
        QApplication::processEvents();
    }
    return Now() - start;
}

// Events let through and the widget painted once, as a shown window would be.
void Paint(QWidget& window) {
    QApplication::processEvents();
    // Rendering into a pixmap forces the paint code to run even when no screen asks for it. The
    // pixmap itself is dropped.
    window.grab();
}

// Looks through the records in order and returns the first match. recordCount() means that none
// was found and is no valid record, so a caller must compare with it before using the result.
std::size_t RecordOfPath(const qelm::FolderTable& folders, std::string_view path) {
    for (std::size_t r = 0; r < folders.recordCount(); ++r) {
        if (folders.path(r) == path) {
            return r;
        }
    }
    return folders.recordCount();
}

// Compares the folder's name alone, not its path. Where several folders share a name, the one with
// the lowest record is returned.
std::size_t RecordOfName(const qelm::FolderTable& folders, std::string_view name) {
    for (std::size_t r = 0; r < folders.recordCount(); ++r) {
        if (folders.folderName(r) == name) {
            return r;
        }
    }
    return folders.recordCount();
}

// A folder of two million files chosen in the tree, as the window thread sees it: the file
// list of the folder read on the pool, in name and in size order.
void HugeFolderBench() {
    constexpr std::size_t HugeFolderFiles = 2000000;
    std::printf("\nbuilding a drive with a folder of 2,000,000 files in memory...\n");
    qelm::MemoryFileSystem drive;
    const std::string huge = drive.addFolder("/", "HUGE");
    for (std::size_t f = 0; f < HugeFolderFiles; ++f) {
        // 7919 shares no factor with 4,000,000, so the two million files all get different sizes
        // in a scattered order: file 1 has 7919 bytes, file 506 has 4,007,014 - 4,000,000 = 7014.
        // The sort by size therefore has no ties and no ready-made order.
        drive.addFile(huge, FileName(f) + "_" + std::to_string(f),
                      static_cast<std::int64_t>(f * 7919 % 4000000), qelm::Attribute::Archive,
                      FileTime(f));
    }
    // A second folder gives the tree another row to stand on, so that the huge folder can be left
    // and chosen anew in every round.
    drive.addFile(drive.addFolder("/", "small"), "a.txt", 1);
    // Declared before the windows that are given its address, so that it is destroyed after them.
    // A Qt parent that went first would delete its children, and these live on the stack.
    QWidget owner;
    qelm::ScanState state;
    const qelm::WindowLayout layout = qelm::ComputeWindowLayout({1920, 1080});
    qelm::TForm2 form2(state.Result, state.View, layout, &owner);
    qelm::TForm3 form3(state.View, layout, &owner);
    qelm::TForm4 form4(layout, &owner);
    qelm::ListingPool pool;
    form2.ShowFoldersIn(form3, form4);
    form2.MakeLargeViewsOn(pool);
    // Only the filled tree and records matter here; the returned time is not used.
    TimeScan(state, drive, *form2.TreeModel(), true);
    qelm::SubDirSum(state.Result.FolderTable);
    state.View.AttributeMask = 39;
    form2.show();
    form3.show();
    QTreeView* tree = form2.TreeView1();
    const QModelIndex root = form2.TreeModel()->index(0, 0);
    tree->expand(root);
    Paint(form2);
    std::size_t shownRecord = 0;
    // The list is read on the pool, so the selection call can return before the list is there.
    // This signal notes which record was shown last, and the wait below tests it.
    QObject::connect(&form2, &qelm::TForm2::folderShown,
                     [&shownRecord](std::size_t record) { shownRecord = record; });
    const auto select = [&](int row) {
        // Moves the current row and the selection together, as a click would. The row is counted
        // below the drive's root node.
        tree->selectionModel()->setCurrentIndex(form2.TreeModel()->index(row, 0, root),
                                                QItemSelectionModel::ClearAndSelect);
    };
    const auto recordOf = [&](int row) {
        return static_cast<std::size_t>(
            form2.TreeModel()->recordOf(form2.TreeModel()->index(row, 0, root)));
    };
    Heartbeat heartbeat;
    // The numbers are values of SortColumn: 0 orders the list by name and 2 by size.
    for (const auto& [name, column] : {std::pair{"name", 0}, std::pair{"size", 2}}) {
        // Set before the folder is chosen, since the list is made in the order that holds at that
        // time.
        state.View.SortColumn = column;
        double worstStall = 0;
        double bestWall = 1e9;
        for (int round = 0; round < Rounds; ++round) {
            // Leaves the huge folder before the clock starts. Setting the row that is already
            // current changes nothing, so without this the later rounds would have no work to
            // measure.
            select(1);
            heartbeat.start();
            const double start = Now();
            select(0);
            // Lets events run until the huge folder's record is reported as shown, and gives back
            // the longest time the window thread was held meanwhile.
            const double stall = heartbeat.runUntil([&] { return shownRecord == recordOf(0); });
            // The painting counts in the wall time but not in the stall, which was taken just
            // before.
            Paint(form3);
            bestWall = std::min(bestWall, Now() - start);
            worstStall = std::max(worstStall, stall);
        }
        std::printf(
            "file list of a folder of 2,000,000 files, %s order: %.3f s; window thread held at "
            "most %.3f s (target at most 0.05)\n",
            name, bestWall, worstStall);
    }
}

// Measures the space tools on one made scan, in an order where later steps build on earlier ones:
// the size columns are filled before the tree is sorted by them, and the file-types window must
// have been opened before a row of its table can be selected.
int SpaceBench() {
    std::printf("\nbuilding a scan of 300,000 folders and 3,000,000 files in memory...\n");
    QWidget owner;
    qelm::ScanState state;
    const QSize screen(1920, 1080);
    const qelm::WindowLayout layout = qelm::ComputeWindowLayout(screen);
    qelm::TForm2 form2(state.Result, state.View, layout, &owner);
    qelm::TForm3 form3(state.View, layout, &owner);
    qelm::TForm4 form4(layout, &owner);
    form2.ShowFoldersIn(form3, form4);
    qelm::ListingPool pool;
    // Stays empty: the tools take a file system, but the folders and files measured here exist
    // only as records.
    qelm::MemoryFileSystem noDisk;
    QMenuBar menuBar;
    qelm::SpaceTools tools(state, pool, noDisk, form2, form3,
                           qelm::ComputeToolWindowPlaces(QRect(QPoint(0, 0), screen), layout),
                           &owner);
    tools.AddMenu(menuBar, nullptr);
    double start = Now();
    // Writes the records and the tree's nodes directly, without running a scan over a drive. The
    // last argument is left at its defaults.
    qelm::bench::BuildSyntheticScan(state, *form2.TreeModel(), {});
    std::printf("made: %zu folder records, %zu file records in %.1f s\n",
                state.Result.FolderTable.recordCount(), state.Result.FileTable.recordCount(),
                Now() - start);
    form2.show();
    form2.TreeView1()->expand(form2.TreeModel()->index(0, 0));
    Paint(form2);
    state.View.AttributeMask = 39;

    Heartbeat heartbeat;
    // The size columns: the totals of every folder read on a job, then shown.
    heartbeat.start();
    start = Now();
    tools.ScanShown();
    // ScanShown leaves the reading to a job, so the work is over only when the jobs are idle.
    double stall = heartbeat.runUntil([&] { return tools.Jobs().idle(); });
    Paint(form2);
    std::printf("tree size columns, 300,000 folders: %.3f s; window thread held at most %.3f s\n",
                Now() - start, stall);

    // Open the top folders and the first of their subfolders, as a user would, then sort.
    const QModelIndex root = form2.TreeModel()->index(0, 0);
    for (int top = 0; top < form2.TreeModel()->rowCount(root); ++top) {
        const QModelIndex folder = form2.TreeModel()->index(top, 0, root);
        form2.TreeView1()->expand(folder);
        form2.TreeView1()->expand(form2.TreeModel()->index(0, 0, folder));
    }
    Paint(form2);
    double bestSort = 1e9;
    double bestName = 1e9;
    // The two orders alternate, so a sort never finds the rows already in the order it is asked
    // for. Sorting by size twice in a row would make the second round look far too cheap.
    for (int round = 0; round < Rounds; ++round) {
        start = Now();
        form2.TreeModel()->SortBy(qelm::FolderTreeModel::SizeColumn);
        Paint(form2);
        bestSort = std::min(bestSort, Now() - start);
        start = Now();
        form2.TreeModel()->SortBy(qelm::FolderTreeModel::NameColumn);
        Paint(form2);
        bestName = std::min(bestName, Now() - start);
    }
    std::printf(
        "tree sort by size and painting (window thread): %.3f s; back to name order: %.3f s\n",
        bestSort, bestName);
    // Timed once only, unlike the rounds above.
    start = Now();
    form2.TreeView1()->expandAll();
    Paint(form2);
    const double expandAll = Now() - start;
    start = Now();
    form2.TreeModel()->SortBy(qelm::FolderTreeModel::SizeColumn);
    // Taken before the painting, so that the sort and the moving of the open nodes can be told
    // apart from the whole time printed below, which includes the paint.
    const double sorted = Now() - start;
    Paint(form2);
    std::printf(
        "with all 300,000 nodes open (expanding took %.3f s): sort by size %.3f s, of it "
        "the model's sort and the open nodes moved %.3f s\n",
        expandAll, Now() - start, sorted);
    // Back to name order and closed, so that 300,000 open nodes do not weigh on the measurements
    // that follow.
    form2.TreeModel()->SortBy(qelm::FolderTreeModel::NameColumn);
    form2.TreeView1()->collapseAll();

    // Opens a tool window through its menu item in each round and times it until its rows are
    // there. `filled` tells whether the window holds its result; it is asked only once the jobs
    // are idle, because idle jobs alone do not show that the rows have arrived.
    const auto timeWindow = [&](const char* what, QAction* item, auto filled) {
        double bestWall = 1e9;
        double worstStall = 0;
        for (int round = 0; round < Rounds; ++round) {
            // Emptied and closed, as after a new scan.
            tools.ScanStarting();
            tools.HideWindows();
            tools.ScanShown();
            // The jobs started by ScanShown must end before the clock starts, or their work would
            // count as part of the opening.
            heartbeat.runUntil([&] { return tools.Jobs().idle(); });
            heartbeat.start();
            start = Now();
            item->trigger();
            // Covers only the call that opens the window; the wait for its rows comes after it.
            const double opened = Now() - start;
            stall = heartbeat.runUntil([&] { return tools.Jobs().idle() && filled(); });
            // The first round takes part here but not in the stall below. A slower first round
            // cannot change a minimum that a later round beats, while it would fix a maximum.
            bestWall = std::min(bestWall, Now() - start);
            // The first opening also makes the window; the later ones show what a user waits.
            if (round > 0) {
                worstStall = std::max(worstStall, stall);
            } else {
                std::printf("%s, first opening: the window made and shown in %.3f s\n", what,
                            opened);
            }
        }
        std::printf("%s, 3,000,000 files: %.3f s; window thread held at most %.3f s\n", what,
                    bestWall, worstStall);
    };
    // The list counts as filled at exactly 1000 rows, which the 3,000,000 files can supply.
    timeWindow("largest files window", tools.LargestFilesItem(),
               [&] { return tools.LargestFiles()->Table()->Files()->rowCount() == 1000; });
    timeWindow("file types window", tools.FileTypesItem(),
               [&] { return tools.FileTypes()->Types()->rowCount() > 0; });
    heartbeat.start();
    start = Now();
    // The largest type's files come with the window; a click on the second lists its own.
    tools.FileTypes()->TypeTable()->selectRow(1);
    stall = heartbeat.runUntil([&] { return tools.Jobs().idle(); });
    std::printf("largest files of the second type: %.3f s; window thread held at most %.3f s\n",
                Now() - start, stall);

    // The treemap of TOP0, a subtree of 1,000,000 files, at 1920 x 1080, as its job draws it.
    const std::size_t top0 = RecordOfName(state.Result.FolderTable, "TOP0");
    // Made once before the rounds, so that going over all the files to find the types does not
    // count in the drawing times.
    const qelm::TypeColours colours = qelm::TypeColoursOf(
        qelm::FileTypeTotals(state.Result.FileTable, ~0, &pool), state.PieColors);
    double bestTree = 1e9, bestLayout = 1e9, bestDraw = 1e9;
    std::size_t tiles = 0, nodes = 0;
    for (int round = 0; round < Rounds; ++round) {
        start = Now();
        // The tree and the layout are first timed on their own. DrawTreemap below starts again
        // from the records and does its own tree and tiles, so its time is measured separately and
        // is not the sum of the parts. The three minima may also come from different rounds.
        const qelm::MapTree tree = qelm::BuildMapTree(state.Result, top0);
        const double built = Now();
        const std::vector<qelm::MapTile> laid =
            qelm::LayOutMap(tree, {0, 0, 1920, 1080}, qelm::TreemapStyle());
        const double laidOut = Now();
        bestTree = std::min(bestTree, built - start);
        bestLayout = std::min(bestLayout, laidOut - built);
        start = Now();
        const qelm::TreemapPicture picture = qelm::DrawTreemap(state.Result, top0, screen, colours);
        bestDraw = std::min(bestDraw, Now() - start);
        // The counts are copied out because the picture ends with the round.
        tiles = picture.tiles.size();
        nodes = picture.tree.nodes.size();
    }
    std::printf(
        "treemap of a subtree of %zu nodes at 1920 x 1080 (%zu tiles): %.3f s "
        "(target under 1 s); of it the tree %.3f s, the layout %.3f s\n",
        nodes, tiles, bestDraw, bestTree, bestLayout);

    // The same through the window: the tree's choice of TOP0 is mapped on a job.
    tools.Treemap()->resize(1920, 1080);
    tools.TreemapItem()->trigger();
    // Waits for the picture that comes with the opening, so that the measurement below covers only
    // the change to another folder.
    heartbeat.runUntil([&] { return tools.Jobs().idle() && tools.Treemap()->Map()->picture(); });
    Paint(*tools.Treemap());
    double firstShown = 0;
    // The signal can come several times for one choice, first with an early picture and then with
    // the whole one. Only the first picture rooted at TOP0 is noted: firstShown stays at 0 until
    // then, and pictures of other folders are passed over.
    QObject::connect(tools.Treemap()->Map(), &qelm::TreemapView::pictureChanged, [&] {
        const qelm::TreemapPicture* shown = tools.Treemap()->Map()->picture();
        if (firstShown == 0 && shown != nullptr && shown->root == top0) {
            firstShown = Now();
        }
    });
    heartbeat.start();
    start = Now();
    form2.SelectFolder(top0);
    // The right root is not enough, since an early picture already has it while the job is still
    // at work. Waiting for idle jobs as well makes this the time of the whole picture.
    stall = heartbeat.runUntil([&] {
        const qelm::TreemapPicture* shown = tools.Treemap()->Map()->picture();
        return tools.Jobs().idle() && shown != nullptr && shown->root == top0;
    });
    Paint(*tools.Treemap());
    std::printf(
        "treemap window, map of %dx%d: first picture %.3f s (target 0.3 s), whole %.3f s; "
        "window thread held at most %.3f s\n",
        tools.Treemap()->Map()->width(), tools.Treemap()->Map()->height(), firstShown - start,
        Now() - start, stall);
    // Counted in millions of bytes, and for the whole process: the peak also covers the drives
    // built earlier in the run.
    std::printf("peak resident memory: %.0f MB\n",
                static_cast<double>(qelm::bench::PeakResidentBytes()) / 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A platform chosen in the environment is kept, so the benchmark can also run on a real
    // display. The variable must be set before the application object is made, because Qt picks
    // its platform plugin there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    qelm::InstallFonts();

    std::printf("building the in-memory drive...\n");
    qelm::MemoryFileSystem drive;
    BuildDrive(drive);

    QWidget owner;
    qelm::ScanState state;
    const qelm::WindowLayout layout = qelm::ComputeWindowLayout({1024, 768});
    qelm::TForm2 form2(state.Result, state.View, layout, &owner);
    qelm::TForm3 form3(state.View, layout, &owner);
    form2.show();
    form3.show();
    // Both windows are painted once before any timing, so that the cost of their first showing is
    // not charged to the first round.
    Paint(form2);
    Paint(form3);

    double bestBare = 1e9;
    double bestTree = 1e9;
    qelm::DiscardedTree noTree;
    for (int round = 0; round < Rounds; ++round) {
        // The scan without a tree comes first and the one into the window last. After the loop the
        // records and the window's tree therefore come from the same scan, which the steps below
        // depend on.
        bestBare = std::min(bestBare, TimeScan(state, drive, noTree, false));
        bestTree = std::min(bestTree, TimeScan(state, drive, *form2.TreeModel(), true));
    }
    std::printf("scanned: %zu folder records, %zu file records\n",
                state.Result.FolderTable.recordCount(), state.Result.FileTable.recordCount());
    std::printf("scan into no tree: %.3f s; scan into the tree window: %.3f s\n", bestBare,
                bestTree);
    // The scan's own work is in both times, so the difference is what the window adds: 0.5 s bare
    // and 0.8 s with the tree would print 0.3 s.
    std::printf("tree window build, 16,000 folders: %.3f s (target under 0.5 s)\n",
                bestTree - bestBare);

    double bestExpand = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        // Closed and painted before the clock starts; otherwise the second round would find all
        // the nodes open already.
        form2.TreeView1()->collapseAll();
        Paint(form2);
        const double start = Now();
        form2.TreeView1()->expandAll();
        Paint(form2);
        bestExpand = std::min(bestExpand, Now() - start);
    }
    std::printf("tree window, expanding all nodes and painting: %.3f s\n", bestExpand);

    qelm::SubDirSum(state.Result.FolderTable);
    const std::size_t big = RecordOfPath(state.Result.FolderTable, "c:\\BIG");
    // RecordOfPath gives the record count for a path it does not find, and the view must not be
    // built with that.
    if (big == state.Result.FolderTable.recordCount()) {
        std::fprintf(stderr, "no record for c:\\BIG\n");
        return 1;
    }

    state.View.AttributeMask = 39;
    const struct {
        const char* name;
        std::int32_t sortColumn;
    } orders[] = {{"name", 0}, {"size", 2}};
    for (const auto& order : orders) {
        state.View.SortColumn = order.sortColumn;
        double best = 1e9;
        // These two belong to the round with the best total, so that they add up to it. With
        // rounds of 0.10 + 0.15 and 0.12 + 0.09 the output is 0.12 and 0.09, not the smallest of
        // each part.
        double bestBuild = 0;
        double bestShow = 0;
        std::size_t files = 0;
        for (int round = 0; round < Rounds; ++round) {
            const double start = Now();
            qelm::FolderView view = qelm::BuildFolderView(state.Result, state.View, big);
            const double built = Now();
            files = view.files;
            form3.ShowFolder(view);
            Paint(form3);
            const double shown = Now();
            if (shown - start < best) {
                best = shown - start;
                bestBuild = built - start;
                bestShow = shown - built;
            }
        }
        // A view with fewer files than were made would give a time for a shorter list, so the run
        // ends with an error instead of printing it.
        if (files != BigFolderFiles) {
            std::fprintf(stderr, "the view shows %zu files\n", files);
            return 1;
        }
        std::printf(
            "file list fill, 100,000 files, %s order: %.3f s (target under 0.3 s); view %.3f s, "
            "grid and painting %.3f s\n",
            order.name, best, bestBuild, bestShow);
    }
    // Runs while the first drive and its windows are still held by main, so their memory adds to
    // the peak that is printed at the end.
    HugeFolderBench();
    return SpaceBench();
}
