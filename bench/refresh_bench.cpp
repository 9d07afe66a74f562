// Refresh benchmark: the real main window, offscreen, on a drive of 300,000 folders and
// 3,000,000 files scanned whole; then a folder of about 100,000 files below it read again by
// the tree's F5, against a scan of that folder alone (the floor of reading it again), in
// interleaved runs. Prints each time and the longest time the window thread went without
// handling its events during the refresh.
//
//   qelm-refresh-bench [FOLDER]   the drive built in FOLDER and kept there (taken as it is when
//                                 it exists); a temporary one otherwise

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeView>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "app/TForm1.h"
#include "bench/BenchDrive.h"
#include "bench/EventProbe.h"
#include "bench/WholeDriveTree.h"
#include "engine/ListingPool.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "platform/FreedMemory.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LinuxMemoryStatus.h"
#include "views/desktop/ScanActions.h"
#include "views/widgets/Fonts.h"
#include "views/windows/TForm2.h"

namespace {

using qelm::bench::EventProbe;

double Seconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

void AwaitCommand(qelm::TForm1& form) {
    while (form.commands().Running()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The folder record whose subtree holds the number of files nearest `files`, below the root.
std::size_t FolderOfAbout(const qelm::FolderTable& folders, std::int64_t files) {
    std::size_t best = 1;
    for (std::size_t r = 1; r < folders.recordCount(); ++r) {
        if (std::llabs(folders.counts(r).files - files) <
            std::llabs(folders.counts(best).files - files)) {
            best = r;
        }
    }
    return best;
}

// A scan of every level of the folder at `location` alone, with its roll-up: the seconds.
double ScanAlone(const std::string& location, qelm::ListingPool& pool) {
    QElapsedTimer clock;
    clock.start();
    qelm::ScanState state;
    state.Run.CurrentDrive = "c:";
    state.Run.ContinueFlag = 1;
    state.Run.Choices.allLevels = true;
    qelm::LinuxFileSystem files;
    qelm::DiscardedTree tree;
    qelm::NoLevelPause pause;
    qelm::TreeMake(state, files, qelm::ScanRoot{"c: [x]", location}, tree, pause, &pool);
    qelm::RollUpScan(state);
    return Seconds(clock);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qelm::InstallFonts();
    qelm::KeepFreedMemoryUntilReturned();  // as the program does
    std::printf("building or taking the drive...\n");
    const qelm::bench::WholeDriveTree drive(300000, 3000000, argc > 1 ? argv[1] : "");
    qelm::bench::BenchDrive drives(drive.root());
    qelm::LinuxMemoryStatus memory;
    qelm::LinuxFileSystem files;
    qelm::TForm1 form({drives,
                       memory,
                       files,
                       {1920, 1080},
                       "/opt/qelm/qelm",
                       drive.root(),
                       [](qelm::FileChooserDialog&) { return QString(); }});
    form.show();
    while (form.driveAnswerPending()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    form.findChild<QAction*>(QStringLiteral("MenuOA"))->setChecked(true);
    QElapsedTimer clock;
    clock.start();
    form.findChild<QPushButton*>(QStringLiteral("BtnStart"))->click();
    AwaitCommand(form);
    const qelm::ScanResult& result = form.state().Result;
    std::printf("scan of the whole drive: %.2f s, %zu folders, %zu files; %u hardware threads\n",
                Seconds(clock), result.FolderTable.recordCount(), result.FileTable.recordCount(),
                std::thread::hardware_concurrency());

    EventProbe probe;
    qelm::ListingPool pool(qelm::ListingPool::DefaultThreads());
    for (int run = 0; run < 3; ++run) {
        const std::size_t folder = FolderOfAbout(result.FolderTable, 100000);
        const std::string location(result.FolderTable.location(folder));
        const auto subtreeFiles = result.FolderTable.counts(folder).files;
        const double alone = ScanAlone(location, pool);

        qelm::TForm2& tree = *form.form2();
        tree.SelectFolder(folder);
        QAction* refresh = nullptr;
        for (QAction* action : tree.TreeView1()->actions()) {
            if (action->text() == qelm::ScanActions::RefreshText) {
                refresh = action;
            }
        }
        probe.reset();
        clock.restart();
        refresh->trigger();
        const double pressed = Seconds(clock);
        AwaitCommand(form);
        const double refreshed = Seconds(clock);
        std::printf(
            "run %d: %s (%lld files): refresh %.3f s, the folder scanned alone %.3f s, "
            "difference %.0f ms (target at most 50); longest time without handling events "
            "%.1f ms (target at most 50), of it the key itself %.1f ms\n",
            run + 1, location.c_str(), static_cast<long long>(subtreeFiles), refreshed, alone,
            (refreshed - alone) * 1000, probe.longestMilliseconds(), pressed * 1000);
    }
    // The new scan a refresh stands for: the whole drive scanned again by 表示.
    form.state().Run.LastScannedDrive = "777";
    probe.reset();
    clock.restart();
    form.findChild<QPushButton*>(QStringLiteral("BtnStart"))->click();
    const double pressed = Seconds(clock);
    AwaitCommand(form);
    std::printf(
        "the whole drive scanned again by the display: %.3f s, longest time without "
        "handling events %.1f ms, of it the press itself %.1f ms\n",
        Seconds(clock), probe.longestMilliseconds(), pressed * 1000);
    return 0;
}
