// Actions benchmark: the window thread in every action a user takes on a drive of 4,500,000
// files, under a real X server with a window manager at 1920 x 1080. The benchmark builds the
// drive (450,000 folders; one folder below the root holds 1,000,000 of the files and 5,000 of
// the folders), starts Xvfb and openbox on a display of its own (or uses a running one), and
// runs the program's own start-up in a new process on it. There a watchdog thread posts an
// event to the window thread whenever the last one was answered and times each answer, and
// each action is driven through the program's controls: a complete scan, the tool windows, the
// treemap's first picture, resize, zoom and way back, the tree's sort by size with some and
// with all nodes open, expanding nodes, moving through the tree and a folder of a million
// files. Prints one row per action, its time and the longest time the window thread did not
// answer (target under 50 ms), and for an action over it the events the window thread spent
// longest in.
//
//   qelm-actions-bench [FOLDER] [--display :N | --running-display :N]
//     FOLDER: the drive, built there and kept for the next run (taken as it is when it
//     exists); a temporary one otherwise

#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/ApplicationSetup.h"
#include "app/TForm1.h"
#include "bench/BenchDisplay.h"
#include "bench/BenchMainWindow.h"
#include "bench/ChildProcess.h"
#include "bench/EventTimingApplication.h"
#include "bench/Watchdog.h"
#include "bench/WholeDriveTree.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LinuxMemoryStatus.h"
#include "views/models/FileAgesModel.h"
#include "views/models/FileTypesModel.h"
#include "views/models/FolderTreeModel.h"
#include "views/models/RankedFilesModel.h"
#include "views/tools/FileAgesWindow.h"
#include "views/tools/FileTypesWindow.h"
#include "views/tools/LargestFilesWindow.h"
#include "views/tools/RankedFilesTable.h"
#include "views/tools/SpaceTools.h"
#include "views/tools/TableJobs.h"
#include "views/tools/TreemapWindow.h"
#include "views/widgets/TreemapView.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"

namespace {

using qelm::bench::EventTimingApplication;
using qelm::bench::Exposed;
using qelm::bench::Watchdog;
using Clock = Watchdog::Clock;

constexpr double TargetMilliseconds = 50;
// Events at least this long are listed under an action over the target.
constexpr double LongEventMilliseconds = 15;
constexpr std::size_t DriveFolders = 450000;
constexpr std::size_t DriveFiles = 4500000;
constexpr qelm::bench::HugeFolder Huge = {1000000, 5000};

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string line;
    std::getline(file, line);
    return line;
}

void PrintMachine(const char* when) {
    std::printf("%s: nproc %u, /proc/loadavg %s\n", when, std::thread::hardware_concurrency(),
                LoadAverage().c_str());
    std::fflush(stdout);
}

double Since(Clock::time_point from, Clock::time_point to = Clock::now()) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void HandleEventsFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(milliseconds)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

// Counts the paints of a widget, so that an action can wait for the paint that shows it.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    int paints() const { return paints_; }
    Clock::time_point last() const { return last_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints_;
            last_ = Clock::now();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    int paints_ = 0;
    Clock::time_point last_;
};

// `text` followed by spaces up to `columns` columns of a terminal, where a wide character takes
// two.
std::string Padded(const std::string& text, std::size_t columns) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += length >= 3 ? 2 : 1;
        i += length;
    }
    return text + std::string(width < columns ? columns - width : 0, ' ');
}

// One action measured: its time until it was done, and what the window thread did meanwhile.
struct Measured {
    double milliseconds = 0;
    double longestWait = 0;
    std::vector<Watchdog::Wait> waits;
    std::vector<EventTimingApplication::LongEvent> longEvents;
    bool done = false;
};

// Drives the actions one after the other and prints a row for each.
class ActionRunner {
  public:
    ActionRunner(EventTimingApplication& application, Watchdog& watchdog)
        : application_(application), watchdog_(watchdog) {}

    // Starts `act` once the window thread has been idle for a moment, turns the event loop
    // until `done`, and prints the row `name` unless `quiet`.
    Measured run(const std::string& name, const std::function<void()>& act,
                 const std::function<bool()>& done, int timeoutSeconds = 120) {
        HandleEventsFor(300);
        watchdog_.takeWaits();
        application_.takeLongEvents();
        const Clock::time_point start = Clock::now();
        act();
        // The bench's own call runs outside any event, so it is listed with them.
        const double call = Since(start);
        Measured measured;
        while (!(measured.done = done()) && Since(start) < timeoutSeconds * 1000.0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        measured.milliseconds = Since(start);
        // The probe posted last comes back once the loop turns again.
        HandleEventsFor(20);
        measured.waits = watchdog_.takeWaits();
        for (const Watchdog::Wait& wait : measured.waits) {
            measured.longestWait = std::max(measured.longestWait, wait.milliseconds);
        }
        measured.longEvents = application_.takeLongEvents();
        if (call >= LongEventMilliseconds) {
            measured.longEvents.insert(measured.longEvents.begin(),
                                       {QStringLiteral("the action's own call"), call});
        }
        print(name, measured.milliseconds, measured.longestWait, measured);
        return measured;
    }

    // Prints a row: `time` milliseconds and the longest wait `wait`, with the long events of
    // `measured` when the wait is over the target.
    void print(const std::string& name, double time, double wait, const Measured& measured) {
        std::printf("%s %11.1f %11.1f  %s\n", Padded(name, 70).c_str(), time, wait,
                    !measured.done              ? "NOT DONE"
                    : wait < TargetMilliseconds ? "ok"
                                                : "OVER");
        if (wait >= TargetMilliseconds) {
            std::size_t listed = 0;
            for (const auto& event : measured.longEvents) {
                if (listed++ == 5) {
                    break;
                }
                std::printf("      %8.1f ms  %s\n", event.milliseconds,
                            event.what.toUtf8().constData());
            }
        }
        std::fflush(stdout);
    }

  private:
    EventTimingApplication& application_;
    Watchdog& watchdog_;
};

// The longest of `waits` answered before `moment` (or from it on, with `after`).
double LongestWait(const std::vector<Watchdog::Wait>& waits, Clock::time_point moment, bool after) {
    double longest = 0;
    for (const Watchdog::Wait& wait : waits) {
        if ((wait.answered() >= moment) == after) {
            longest = std::max(longest, wait.milliseconds);
        }
    }
    return longest;
}

// The folder record with the most child folders.
std::size_t WidestFolder(const qelm::FolderTable& folders) {
    std::size_t widest = 0;
    std::size_t most = 0;
    for (std::size_t r = 0; r < folders.recordCount(); ++r) {
        const auto [first, end] = folders.childRange(r);
        if (end - first > most) {
            most = end - first;
            widest = r;
        }
    }
    return widest;
}

// The folder record below the root that holds the most files of its own.
std::size_t TopFolderOfMostFiles(const qelm::FolderTable& folders) {
    const auto [first, end] = folders.childRange(0);
    const auto filesOf = [&folders](std::size_t r) {
        return folders.endFile(r) - folders.firstFile(r);
    };
    std::size_t most = first;
    for (std::size_t r = first; r < end; ++r) {
        if (filesOf(r) > filesOf(most)) {
            most = r;
        }
    }
    return most;
}

void ClickHeader(QTreeView& tree, int column) {
    QHeaderView* header = tree.header();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
               header->height() / 2));
}

// Opens the top folders and the first ones below them until about `wanted` nodes are open.
int ExpandSome(QTreeView& tree, qelm::FolderTreeModel& model, int wanted) {
    int open = 0;
    std::vector<QModelIndex> next = {model.index(0, 0)};
    while (!next.empty() && open < wanted) {
        std::vector<QModelIndex> below;
        for (const QModelIndex& node : next) {
            if (open == wanted) {
                break;
            }
            if (model.rowCount(node) == 0) {
                continue;
            }
            tree.expand(node);
            ++open;
            for (int row = 0; row < std::min(model.rowCount(node), 4); ++row) {
                below.push_back(model.index(row, 0, node));
            }
        }
        next = std::move(below);
    }
    return open;
}

// A point of `map` whose double click zooms into the largest folder below the map's own.
std::optional<QPoint> LargestFolderTilePoint(const qelm::TreemapView& map) {
    const qelm::TreemapPicture* picture = map.picture();
    if (picture == nullptr) {
        return std::nullopt;
    }
    for (const qelm::MapTile& tile : picture->tiles) {
        const qelm::MapNode& node = picture->tree.nodes[tile.node];
        if (tile.node == 0 || !node.folder || node.parent != 0 || node.childCount == 0) {
            continue;
        }
        // The name band along the tile's top belongs to the folder itself.
        const QPoint band(static_cast<int>(tile.rect.x + tile.rect.w / 2),
                          static_cast<int>(tile.rect.y + 4));
        if (map.nodeAt(band) == static_cast<std::ptrdiff_t>(tile.node)) {
            return band;
        }
    }
    return std::nullopt;
}

int RunActions(int argc, char** argv, const std::string& root) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    EventTimingApplication application(argc, argv, LongEventMilliseconds);
    qelm::SetUpApplication(application);
    qelm::bench::BenchMainWindow window(root);
    if (!window.show(true)) {
        return 1;
    }
    qelm::TForm1& form = window.form();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    std::printf("screen %dx%d, listing threads %u\n", area.width(), area.height(),
                qelm::ListingPool::DefaultThreads());
    std::printf("%s %11s %11s\n", Padded("action", 70).c_str(), "time ms", "longest wait ms");

    Watchdog watchdog;
    ActionRunner runner(application, watchdog);
    qelm::TForm2& tree = *form.form2();
    qelm::SpaceTools& tools = *form.spaceTools();
    QTreeView& treeView = *tree.TreeView1();
    qelm::FolderTreeModel& model = *tree.TreeModel();

    // The complete scan: every level, the result windows shown, the tree's totals in.
    form.findChild<QAction*>(QStringLiteral("MenuOA"))->setChecked(true);
    const std::initializer_list<const QWidget*> results = {form.form2(), form.form3(),
                                                           form.form4()};
    const Measured scan = runner.run(
        "complete scan (全階層を調べる), result windows shown",
        [&] { form.findChild<QPushButton*>(QStringLiteral("BtnStart"))->click(); },
        [&] {
            return !form.commands().Running() &&
                   std::all_of(results.begin(), results.end(), Exposed);
        },
        900);
    const qelm::ScanResult& result = form.state().Result;
    std::printf("  scanned: %zu folders, %zu files; total %.2f s\n",
                result.FolderTable.recordCount(), result.FileTable.recordCount(),
                scan.milliseconds / 1000);
    runner.run(
        "the tree's size columns filled", [] {}, [&] { return tools.Jobs().idle(); });

    const auto openTool = [&](const char* name, QAction* item, QWidget* window,
                              const std::function<bool()>& filled) {
        runner.run(
            name, [item] { item->trigger(); },
            [&] { return Exposed(window) && tools.Jobs().idle() && filled(); });
    };
    openTool("open 最大ファイル (Ctrl+L) until filled", tools.LargestFilesItem(),
             tools.LargestFiles(),
             [&] { return tools.LargestFiles()->Table()->Files()->rowCount() > 0; });
    openTool("open ファイルの種類 (Ctrl+E) until filled", tools.FileTypesItem(), tools.FileTypes(),
             [&] {
                 return tools.FileTypes()->Types()->rowCount() > 0 &&
                        tools.FileTypes()->FileTable()->Files()->rowCount() > 0;
             });
    openTool("open ファイルの日付 (Ctrl+Shift+A) until filled", tools.FileAgesItem(),
             tools.FileAges(), [&] { return tools.FileAges()->Ages()->rowCount() > 0; });

    // The treemap of the drive: the coarse picture first, then the whole one.
    qelm::TreemapView& map = *tools.Treemap()->Map();
    PaintCount mapPaints(map);
    const auto mapWhole = [&](std::size_t root) {
        const qelm::TreemapPicture* shown = map.picture();
        return tools.Jobs().idle() && shown != nullptr && shown->root == root && !shown->tree.cut &&
               shown->image.size() == map.size();
    };
    std::optional<Clock::time_point> firstPicture;
    std::optional<std::size_t> pictureRoot;
    QObject::connect(&map, &qelm::TreemapView::pictureChanged, [&] {
        const qelm::TreemapPicture* shown = map.picture();
        if (!firstPicture && shown != nullptr && pictureRoot == shown->root) {
            firstPicture = Clock::now();
        }
    });
    // The first paint of the first picture of folder `root`, and the whole picture.
    const auto mapAction = [&](const std::string& name, std::size_t root,
                               const std::function<void()>& act) {
        firstPicture.reset();
        pictureRoot = root;
        std::optional<Clock::time_point> firstPaint;
        Clock::time_point start;
        const Measured measured = runner.run(
            name + ": whole picture",
            [&] {
                start = Clock::now();
                act();
            },
            [&] {
                if (!firstPaint && firstPicture && mapPaints.last() > *firstPicture) {
                    firstPaint = mapPaints.last();
                }
                return firstPaint && mapWhole(root);
            });
        if (firstPaint) {
            runner.print("  " + name + ": first picture painted", Since(start, *firstPaint),
                         LongestWait(measured.waits, *firstPaint, false), measured);
        }
    };
    mapAction("open ツリーマップ (Ctrl+M) of the drive", 0,
              [&] { tools.TreemapItem()->trigger(); });
    std::printf("  map %dx%d, %zu tiles\n", map.width(), map.height(),
                map.picture() != nullptr ? map.picture()->tiles.size() : 0);
    const QSize mapWindow = tools.Treemap()->size();
    runner.run(
        "resize the treemap window, until drawn anew (settles 250 ms first)",
        [&] { tools.Treemap()->resize(mapWindow.width() - 240, mapWindow.height() - 160); },
        [&] { return map.picture() != nullptr && mapWhole(map.picture()->root); });
    if (const std::optional<QPoint> point = LargestFolderTilePoint(map)) {
        const std::size_t folder = static_cast<std::size_t>(
            map.picture()->tree.nodes[static_cast<std::size_t>(map.nodeAt(*point))].id);
        std::printf("  zoom into %s (%lld files)\n",
                    std::string(result.FolderTable.folderName(folder)).c_str(),
                    static_cast<long long>(result.FolderTable.counts(folder).files));
        mapAction("treemap zoom (double click on a folder's tile)", folder,
                  [&] { QTest::mouseDClick(&map, Qt::LeftButton, {}, *point); });
        mapAction("treemap back (Backspace)", 0, [&] { QTest::keyClick(&map, Qt::Key_Backspace); });
    } else {
        std::printf("  no folder tile to zoom into\n");
    }

    // The tree's order by size and back, with some nodes open and with all.
    PaintCount treePaints(*treeView.viewport());
    const auto sortBy = [&](const std::string& name, int column) {
        int paintsBefore = 0;
        runner.run(
            name,
            [&] {
                paintsBefore = treePaints.paints();
                ClickHeader(treeView, column);
            },
            [&] { return model.SortColumn() == column && treePaints.paints() > paintsBefore; });
    };
    treeView.collapseAll();
    const int open = ExpandSome(treeView, model, 300);
    const std::string opened = " (" + std::to_string(open) + " nodes open)";
    sortBy("sort the tree by size (header click)" + opened, qelm::FolderTreeModel::SizeColumn);
    sortBy("sort the tree by name (header click)" + opened, qelm::FolderTreeModel::NameColumn);
    int paintsBefore = 0;
    runner.run(
        "expand all nodes (expandAll)",
        [&] {
            paintsBefore = treePaints.paints();
            treeView.expandAll();
        },
        [&] { return treePaints.paints() > paintsBefore; });
    sortBy("sort the tree by size, all nodes open", qelm::FolderTreeModel::SizeColumn);
    sortBy("sort the tree by name, all nodes open", qelm::FolderTreeModel::NameColumn);
    runner.run(
        "collapse all nodes",
        [&] {
            paintsBefore = treePaints.paints();
            treeView.collapseAll();
        },
        [&] { return treePaints.paints() > paintsBefore; });

    const std::size_t widest = WidestFolder(result.FolderTable);
    const auto [firstChild, endChild] = result.FolderTable.childRange(widest);
    runner.run(
        "expand a node of " + std::to_string(endChild - firstChild) + " folders",
        [&] {
            treeView.expand(model.indexOfRecord(0));
            paintsBefore = treePaints.paints();
            treeView.expand(model.indexOfRecord(widest));
        },
        [&] { return treePaints.paints() > paintsBefore; });

    // Moving through the tree with the Down key, each folder's files shown.
    std::optional<std::size_t> shownRecord;
    QObject::connect(&tree, &qelm::TForm2::folderShown,
                     [&](std::size_t record) { shownRecord = record; });
    tree.SelectFolder(0);
    treeView.setFocus();
    HandleEventsFor(200);
    double worstMove = 0;
    double worstMoveWait = 0;
    Measured lastMove;
    int moves = 0;
    for (; moves < 12; ++moves) {
        const QModelIndex before = treeView.currentIndex();
        shownRecord.reset();
        lastMove = runner.run(
            "  key Down " + std::to_string(moves + 1),
            [&] { QTest::keyClick(&treeView, Qt::Key_Down); },
            [&] {
                return treeView.currentIndex() == before ||
                       (shownRecord && *shownRecord == static_cast<std::size_t>(model.recordOf(
                                                           treeView.currentIndex())));
            });
        if (treeView.currentIndex() == before) {
            break;  // the last node
        }
        worstMove = std::max(worstMove, lastMove.milliseconds);
        worstMoveWait = std::max(worstMoveWait, lastMove.longestWait);
    }
    runner.print("switching folders with Down, " + std::to_string(moves) + " times: the worst",
                 worstMove, worstMoveWait, lastMove);

    const std::size_t huge = TopFolderOfMostFiles(result.FolderTable);
    const auto hugeFiles = result.FolderTable.endFile(huge) - result.FolderTable.firstFile(huge);
    tree.SelectFolder(0);  // from wherever the keys ended
    shownRecord.reset();
    runner.run(
        "select a folder of " + std::to_string(hugeFiles) + " files, list filled",
        [&] { tree.SelectFolder(huge); }, [&] { return shownRecord == huge; });
    shownRecord.reset();
    runner.run(
        "select the drive root again", [&] { tree.SelectFolder(0); },
        [&] { return shownRecord == std::size_t{0}; });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--run") {
        return RunActions(1, argv, argv[2]);
    }
    std::string folder;
    std::string display;
    bool running = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if ((option == "--display" || option == "--running-display") && i + 1 < argc) {
            display = argv[++i];
            running = option == "--running-display";
        } else {
            folder = argv[i];
        }
    }
    PrintMachine("at start");
    std::printf("building or taking the drive...\n");
    std::fflush(stdout);
    const auto start = Clock::now();
    const qelm::bench::WholeDriveTree drive(DriveFolders, DriveFiles, folder, Huge);
    std::printf("drive %s ready in %.0f s\n", drive.root().c_str(), Since(start) / 1000);
    const qelm::bench::BenchDisplay shownOn(display, running, "1920x1080");
    std::fflush(stdout);
    qelm::bench::ChildProcess run({"/proc/self/exe", "--run", drive.root()}, shownOn.name());
    const bool ran = run.finish();
    PrintMachine("at end");
    return ran ? 0 : 1;
}
