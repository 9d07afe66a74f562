// Saved scans: the save of a complete scan of a drive of 300,000 folders and 3,000,000 files
// (plain and compressed with zstd) and the opening of each file again (reading it, the scan of
// its folders and the roll-up), each in a process of its own with its peak memory per file
// record, beside the scan itself.
// qelm-savedscan-bench [FOLDER]: the drive is built in FOLDER and kept there when FOLDER is
// given, taken as it is when it exists.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchTree.h"
#include "bench/WholeDriveTree.h"
#include "engine/FolderTreeSink.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "platform/LocalClock.h"
#include "scanfile/SavedScanFacts.h"
#include "scanfile/SavedScanFileSystem.h"
#include "scanfile/ScanFiles.h"

namespace {

struct Run {
    double scanSeconds = 0;
    double saveSeconds = 0;
    double readSeconds = 0;
    double rebuildSeconds = 0;
    std::size_t peakBytes = 0;
    std::size_t files = 0;
    std::size_t folders = 0;
};

// Runs `work` in a child process of its own and brings its figures back, its peak memory with
// them.
template <typename Work>
Run InChild(Work work) {
    return qelm::bench::InChildProcess<Run>([&work] {
        Run run = work();
        run.peakBytes = qelm::bench::PeakResidentBytes();
        return run;
    });
}

qelm::ScanChoices WholeScan() {
    qelm::ScanChoices choices;
    choices.allLevels = true;
    return choices;
}

// A complete scan of `root`, saved into `file` when it is not empty.
Run ScanAndSave(const std::string& root, const std::string& file) {
    qelm::ScanState state;
    state.Run.Choices = WholeScan();
    const double start = qelm::bench::Now();
    qelm::bench::ScanAsDriveC(state, root);
    Run run;
    run.scanSeconds = qelm::bench::Now() - start;
    run.files = state.Result.FileTable.recordCount();
    run.folders = state.Result.FolderTable.recordCount();
    if (!file.empty()) {
        state.Result.Choices = state.Run.Choices;
        state.Result.Origin.root = root;
        state.Result.Origin.driveText = "c: [bench]";
        const double saveStart = qelm::bench::Now();
        qelm::SaveScanFile(file, state.Result, qelm::FactsOfScan(state.Result),
                           *qelm::CurrentLocalZone(), qelm::ListingPool::DefaultThreads());
        run.saveSeconds = qelm::bench::Now() - saveStart;
    }
    return run;
}

// Opens the saved scan in `file`: reads it, scans its folders and rolls the totals up.
Run Open(const std::string& file) {
    Run run;
    const double start = qelm::bench::Now();
    std::shared_ptr<const qelm::SavedScan> saved = qelm::LoadScanFile(file);
    run.readSeconds = qelm::bench::Now() - start;
    const double rebuildStart = qelm::bench::Now();
    qelm::ScanState state;
    state.Run.Choices = saved->facts.choices;
    state.Run.CurrentDrive = "c:";
    state.Run.ContinueFlag = 1;
    qelm::SavedScanFileSystem files(saved, qelm::CurrentLocalZone());
    qelm::DiscardedTree tree;
    qelm::NoLevelPause pause;
    qelm::TreeMake(state, files, {qelm::DriveTextOf(saved->facts), files.rootLocation()}, tree,
                   pause, qelm::ListingPool::DefaultThreads());
    qelm::RollUpScan(state);
    run.rebuildSeconds = qelm::bench::Now() - rebuildStart;
    run.files = state.Result.FileTable.recordCount();
    run.folders = state.Result.FolderTable.recordCount();
    return run;
}

double PerRecord(const Run& run) {
    return run.files == 0 ? 0 : static_cast<double>(run.peakBytes) / static_cast<double>(run.files);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "";
    std::printf("building the drive (300,000 folders, 3,000,000 files)...\n");
    std::fflush(stdout);
    qelm::bench::WholeDriveTree drive(300000, 3000000, folder);
    const std::string files = std::filesystem::temp_directory_path() / "qelm-savedscan-bench";
    std::filesystem::create_directories(files);
    std::printf("threads: %u\n", qelm::ListingPool::DefaultThreads());
    const Run scan = InChild([&] { return ScanAndSave(drive.root(), {}); });
    std::printf(
        "scan:            %.3f s, %zu folders, %zu files, peak %.1f bytes per file record\n",
        scan.scanSeconds, scan.folders, scan.files, PerRecord(scan));
    for (const char* name : {"scan.json", "scan.json.zst"}) {
        const std::string file = files + "/" + name;
        const Run saved = InChild([&] { return ScanAndSave(drive.root(), file); });
        std::error_code error;
        const auto bytes = std::filesystem::file_size(file, error);
        std::printf("save %-14s %.3f s, %.1f MB (%.1f bytes per file record)\n", name,
                    saved.saveSeconds, static_cast<double>(bytes) / 1e6,
                    static_cast<double>(bytes) / static_cast<double>(saved.files));
        const Run opened = InChild([&] { return Open(file); });
        std::printf(
            "open %-14s %.3f s (read %.3f s, rebuild %.3f s), %zu files, peak %.1f bytes "
            "per file record\n",
            name, opened.readSeconds + opened.rebuildSeconds, opened.readSeconds,
            opened.rebuildSeconds, opened.files, PerRecord(opened));
        std::filesystem::remove(file, error);
    }
    return 0;
}
