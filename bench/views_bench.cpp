// Views benchmark: on an in-memory drive of 16,000 folders, the file list filled with a folder
// of 100,000 files in name and in size order, and the tree window built by the scan, each with
// its window shown offscreen and painted.

#include <QApplication>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchTree.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "testsupport/MemoryFileSystem.h"
#include "views/FolderTreeModel.h"
#include "views/FolderView.h"
#include "views/Fonts.h"
#include "views/TForm2.h"
#include "views/TForm3.h"
#include "views/WindowLayout.h"

namespace {

using qelm::bench::BigFolderFiles;
using qelm::bench::FileName;
using qelm::bench::FilesPerFolder;
using qelm::bench::LevelSizes;
using qelm::bench::Now;

constexpr int Rounds = 3;
constexpr std::string_view DriveText = "c: [bench]";

// Dates that differ from file to file, so the date texts are not all alike.
qelm::LocalTime FileTime(std::size_t i) {
    return {static_cast<int>(1990 + i % 30), static_cast<int>(1 + i % 12),
            static_cast<int>(1 + i % 28),    static_cast<int>(i % 24),
            static_cast<int>(i % 60),        static_cast<int>(i * 7 % 60)};
}

// The shape of the benchmark drive on disk, held in memory, with the big folder named "BIG".
void BuildDrive(qelm::MemoryFileSystem& drive) {
    std::vector<std::string> parents = {"/"};
    std::size_t fileNumber = 0;
    for (std::size_t count : LevelSizes) {
        std::vector<std::string> level;
        level.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            level.push_back(
                drive.addFolder(parents[i % parents.size()], "Folder" + std::to_string(i)));
            for (std::size_t f = 0; f < FilesPerFolder; ++f, ++fileNumber) {
                drive.addFile(level.back(), FileName(fileNumber),
                              static_cast<std::int64_t>(fileNumber * 37 % 20000),
                              qelm::Attribute::Archive, FileTime(fileNumber));
            }
        }
        parents = std::move(level);
    }
    const std::string big = drive.addFolder("/", "BIG");
    for (std::size_t f = 0; f < BigFolderFiles; ++f, ++fileNumber) {
        drive.addFile(big, FileName(fileNumber) + "_" + std::to_string(f),
                      static_cast<std::int64_t>(f % 5000), qelm::Attribute::Archive,
                      FileTime(fileNumber));
    }
}

double TimeScan(qelm::ScanState& state, qelm::MemoryFileSystem& drive, qelm::FolderTreeSink& tree,
                bool processEvents) {
    state.CurrentDrive = "c:";
    state.ContinueFlag = 1;
    state.ChildCountList.clear();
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
    window.grab();
}

std::size_t RecordOfPath(const qelm::FolderTable& folders, std::string_view path) {
    for (std::size_t r = 0; r < folders.recordCount(); ++r) {
        if (folders.field(r, qelm::FolderField::Path) == path) {
            return r;
        }
    }
    return folders.recordCount();
}

}  // namespace

int main(int argc, char** argv) {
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
    qelm::TForm2 form2(state, layout, &owner);
    qelm::TForm3 form3(state, layout, &owner);
    form2.show();
    form3.show();
    Paint(form2);
    Paint(form3);

    double bestBare = 1e9;
    double bestTree = 1e9;
    qelm::DiscardedTree noTree;
    for (int round = 0; round < Rounds; ++round) {
        bestBare = std::min(bestBare, TimeScan(state, drive, noTree, false));
        bestTree = std::min(bestTree, TimeScan(state, drive, *form2.TreeModel(), true));
    }
    std::printf("scanned: %zu folder records, %zu file records\n", state.FolderTable.recordCount(),
                state.FileTable.recordCount());
    std::printf("scan into no tree: %.3f s; scan into the tree window: %.3f s\n", bestBare,
                bestTree);
    std::printf("tree window build, 16,000 folders: %.3f s (target under 0.5 s)\n",
                bestTree - bestBare);

    double bestExpand = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        form2.TreeView1()->collapseAll();
        Paint(form2);
        const double start = Now();
        form2.TreeView1()->expandAll();
        Paint(form2);
        bestExpand = std::min(bestExpand, Now() - start);
    }
    std::printf("tree window, expanding all nodes and painting: %.3f s\n", bestExpand);

    qelm::SubDirSum(state.FolderTable);
    const std::size_t big = RecordOfPath(state.FolderTable, "c:\\BIG");
    if (big == state.FolderTable.recordCount()) {
        std::fprintf(stderr, "no record for c:\\BIG\n");
        return 1;
    }

    state.AttributeMask = 39;
    const struct {
        const char* name;
        std::int32_t sortColumn;
    } orders[] = {{"name", 0}, {"size", 2}};
    for (const auto& order : orders) {
        state.SortColumn = order.sortColumn;
        double best = 1e9;
        double bestBuild = 0;
        double bestShow = 0;
        std::size_t files = 0;
        for (int round = 0; round < Rounds; ++round) {
            const double start = Now();
            qelm::FolderView view = qelm::BuildFolderView(state, big);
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
        if (files != BigFolderFiles) {
            std::fprintf(stderr, "the view shows %zu files\n", files);
            return 1;
        }
        std::printf(
            "file list fill, 100,000 files, %s order: %.3f s (target under 0.3 s); view %.3f s, "
            "grid and painting %.3f s\n",
            order.name, best, bestBuild, bestShow);
    }
    return 0;
}
