// Display benchmark: the real display and save commands of the main window, offscreen, on the
// benchmark tree, with a probe timer on the window thread. Prints how long each command took
// and the longest time the window thread went without handling its events meanwhile, with a
// warm cache and, where this process may drop the system's caches, a cold one.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/TForm1.h"
#include "bench/BenchDrive.h"
#include "bench/BenchTree.h"
#include "bench/EventProbe.h"
#include "engine/ListingPool.h"
#include "platform/DriveText.h"
#include "platform/FreedMemory.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LinuxMemoryStatus.h"
#include "views/widgets/Fonts.h"

namespace {

using qelm::bench::BenchDrive;
using qelm::bench::EventProbe;

// Clicks `button` and handles events until the command it started has ended; the seconds.
double RunCommand(qelm::TForm1& form, const char* button, EventProbe& probe) {
    probe.reset();
    QElapsedTimer clock;
    clock.start();
    form.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    while (form.commands().Running()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qelm::InstallFonts();
    qelm::KeepFreedMemoryUntilReturned();  // as the program does
    std::printf("building the benchmark tree...\n");
    const qelm::bench::BenchTree tree;
    std::printf("tree: %zu folders, %zu files; %u hardware threads, scans on %u\n", tree.folders(),
                tree.files(), std::thread::hardware_concurrency(),
                qelm::ListingPool::DefaultThreads());

    BenchDrive drives(tree.root());
    qelm::LinuxMemoryStatus memory;
    qelm::LinuxFileSystem files;
    const std::string listing = tree.root() + "-listing.txt";
    qelm::TForm1 form(
        {drives,
         memory,
         files,
         {1024, 768},
         "/opt/qelm/qelm",
         tree.root(),
         [&listing](qelm::FileChooserDialog&) { return QString::fromStdString(listing); }});
    form.show();
    while (form.driveAnswerPending()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EventProbe probe;

    const auto display = [&](const char* cache) {
        // Another drive text than the last scan's, so that the display scans.
        form.state().Run.LastScannedDrive = "777";
        const double seconds = RunCommand(form, "BtnStart", probe);
        std::printf(
            "display (%s cache): %.3f s, longest time without handling events %.1f ms "
            "(target at most 50)\n",
            cache, seconds, probe.longestMilliseconds());
    };
    display("warm");
    display("warm");
    const double saveSeconds = RunCommand(form, "BtnFSave", probe);
    std::printf(
        "save (name order): %.3f s, longest time without handling events "
        "%.1f ms (target at most 50)\n",
        saveSeconds, probe.longestMilliseconds());
    // The complete scan of the options menu, whose progress shows what it has found so far.
    form.findChild<QAction*>(QStringLiteral("MenuOA"))->setChecked(true);
    display("warm, every level");
    form.findChild<QAction*>(QStringLiteral("MenuOA"))->setChecked(false);
    if (qelm::bench::DropCaches()) {
        display("cold");
    } else {
        std::printf("display (cold cache): not measured, the system's caches cannot be dropped\n");
    }
    std::remove(listing.c_str());
    return 0;
}
