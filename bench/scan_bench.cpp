// Scan benchmark: files per second on a warm cache, the scan's time against du on the same
// tree, the peak memory per file record, and the listing of one folder of 200,000 files.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchTree.h"
#include "engine/FolderListing.h"
#include "platform/MemoryFileSystem.h"

namespace {

double TimeDu(const std::string& root) {
    const std::string command = "du -s --apparent-size -x '" + root + "' >/dev/null";
    const double start = qelm::bench::Now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "du failed\n");
    }
    return qelm::bench::Now() - start;
}

double TimeScan(const std::string& root, std::size_t& files) {
    qelm::ScanState state;
    const double start = qelm::bench::Now();
    qelm::bench::ScanAsDriveC(state, root);
    const double seconds = qelm::bench::Now() - start;
    files = state.FileTable.recordCount();
    return seconds;
}

// SubDirFind alone on one folder of 200,000 files returned in descending name order.
double TimeBigListing() {
    qelm::MemoryFileSystem fileSystem;
    for (int i = 200000; i > 0; --i) {
        fileSystem.addFile("/big", "file" + std::to_string(i) + ".dat", i);
    }
    qelm::ScanState state;
    const double start = qelm::bench::Now();
    qelm::SubDirFind(state, fileSystem, 0, 0, "0", "c:", {"/big", "/big", {}});
    return qelm::bench::Now() - start;
}

}  // namespace

int main() {
    std::printf("building the benchmark tree...\n");
    const qelm::bench::BenchTree tree;
    std::printf("tree: %zu folders, %zu files in %s\n", tree.folders(), tree.files(),
                tree.root().c_str());

    TimeDu(tree.root());  // warms the cache
    double bestScan = 1e9;
    double bestDu = 1e9;
    std::size_t files = 0;
    for (int round = 0; round < 3; ++round) {
        bestScan = std::min(bestScan, TimeScan(tree.root(), files));
        bestDu = std::min(bestDu, TimeDu(tree.root()));
    }
    const std::size_t peak = qelm::bench::PeakResidentBytes();

    std::printf("scan: %.3f s for %zu file records, %.0f files per second\n", bestScan, files,
                static_cast<double>(files) / bestScan);
    std::printf("du -s --apparent-size -x: %.3f s; scan / du = %.2f (target at most 1.5)\n", bestDu,
                bestScan / bestDu);
    std::printf("peak resident memory: %.1f MiB, %.1f bytes per file record (target at most 150)\n",
                static_cast<double>(peak) / (1 << 20),
                static_cast<double>(peak) / static_cast<double>(files));
    std::printf("listing one folder of 200,000 files (in memory): %.3f s\n", TimeBigListing());
    return 0;
}
