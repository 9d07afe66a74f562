// Scan benchmark on a warm cache: the scan's time on one thread and on the default threads,
// each against du on the same tree, the peak memory per file record, and the listing of one
// folder of 200,000 files.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/BenchTree.h"
#include "engine/FolderListing.h"
#include "engine/ListingPool.h"
#include "testsupport/MemoryFileSystem.h"

namespace {

double TimeDu(const std::string& root) {
    const std::string command = "du -s --apparent-size -x '" + root + "' >/dev/null";
    const double start = qelm::bench::Now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "du failed\n");
    }
    return qelm::bench::Now() - start;
}

double TimeScan(const std::string& root, unsigned threads, std::size_t& files) {
    qelm::ScanState state;
    const double start = qelm::bench::Now();
    qelm::bench::ScanAsDriveC(state, root, threads);
    const double seconds = qelm::bench::Now() - start;
    files = state.FileTable.recordCount();
    return seconds;
}

// The peak resident memory of a process that does nothing but one scan on `threads` threads.
std::size_t PeakOfOneScan(const std::string& root, unsigned threads) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return 0;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        std::size_t files = 0;
        TimeScan(root, threads, files);
        const std::size_t peak = qelm::bench::PeakResidentBytes();
        const ssize_t written = ::write(pipeEnds[1], &peak, sizeof peak);
        std::_Exit(written == sizeof peak ? 0 : 1);
    }
    std::size_t peak = 0;
    if (::read(pipeEnds[0], &peak, sizeof peak) != sizeof peak) {
        peak = 0;
    }
    ::waitpid(child, nullptr, 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return peak;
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
    const unsigned threads = qelm::ListingPool::DefaultThreads();
    std::printf("tree: %zu folders, %zu files in %s; %u hardware threads, scans on %u\n",
                tree.folders(), tree.files(), tree.root().c_str(),
                std::thread::hardware_concurrency(), threads);

    TimeDu(tree.root());  // warms the cache
    // First, while this process holds no memory of earlier scans that a child would share.
    std::size_t files = tree.files();
    for (const unsigned t : {1U, threads}) {
        const std::size_t peak = PeakOfOneScan(tree.root(), t);
        std::printf(
            "peak resident memory of a scan on %u threads: %.1f MiB, %.1f bytes per file "
            "record (target at most 110)\n",
            t, static_cast<double>(peak) / (1 << 20),
            static_cast<double>(peak) / static_cast<double>(files));
    }
    double bestOne = 1e9;
    double bestMany = 1e9;
    double bestDu = 1e9;
    for (int round = 0; round < 5; ++round) {
        bestOne = std::min(bestOne, TimeScan(tree.root(), 1, files));
        bestMany = std::min(bestMany, TimeScan(tree.root(), threads, files));
        bestDu = std::min(bestDu, TimeDu(tree.root()));
    }

    std::printf("du -s --apparent-size -x: %.3f s\n", bestDu);
    std::printf(
        "scan on 1 thread: %.3f s for %zu file records, %.0f files per second; "
        "scan / du = %.2f\n",
        bestOne, files, static_cast<double>(files) / bestOne, bestOne / bestDu);
    std::printf(
        "scan on %u threads: %.3f s, %.0f files per second; scan / du = %.2f "
        "(target at most 0.3)\n",
        threads, bestMany, static_cast<double>(files) / bestMany, bestMany / bestDu);
    std::printf("listing one folder of 200,000 files (in memory): %.3f s\n", TimeBigListing());
    return 0;
}
